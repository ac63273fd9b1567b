// The `tolvane-headless` program: the game without a window, on the virtual
// clock, driven by an input script and writing chosen frames as PNGs.
// Prints "frames: N" at the end and exits 0 when Main returned.
#include "kit/headless.hpp"

#include <charconv>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>

namespace {

// Turns the command line into an Options value and hands it to the headless run together with the
// game's Main. Options are read left to right, and the first bad one ends the program before the
// game starts. Exit code 2 means a bad command line, 1 that the run never called Main, and 0 a
// finished run or a help request.
const char* const kUsage =
    "usage: tolvane-headless [options]\n"
    "  --archive FILE     use FILE in place of the embedded asset archive\n"
    "  --no-archive       run as if the embedded archive were missing\n"
    "  --dir DIR          working directory (where Save/ lives)\n"
    "  --input FILE       input script: lines \"FRAME EVENT ARGS\"\n"
    "  --shot N:FILE      write the frame presented by step N as a PNG (repeatable)\n"
    "  --frames N         close the window at step N\n"
    "  --seed N           random seed\n"
    "  --sound-log FILE   write one line per sound operation\n";

// Accepts only a whole string of decimal digits: "12x" fails because parsing stops before the end,
// and a sign, a space or a value beyond 64 bits fails too. After "12x" `out` already holds 12, so
// callers must not use it on false.
bool parseU64(const std::string& s, uint64_t& out) {
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return !s.empty() && ec == std::errc() && end == s.data() + s.size();
}

int fail(const std::string& message) {
    std::cerr << "tolvane-headless: " << message << "\n" << kUsage;
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    s3d::headless::Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Steps `i` past the value it takes, so the loop does not read that value as an option.
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        std::string v;
        if (arg == "--help" || arg == "-h") {
            std::cout << kUsage;
            return 0;
        } else if (arg == "--no-archive") {
            options.noArchive = true;
        } else if (arg == "--archive") {
            if (!value(v)) return fail("--archive needs a file");
            options.archiveFile = v;
        } else if (arg == "--dir") {
            if (!value(v) || v.empty()) return fail("--dir needs a folder");
            options.dir = v;
        } else if (arg == "--input") {
            if (!value(v)) return fail("--input needs a file");
            std::ifstream in(v, std::ios::binary);
            if (!in) return fail("cannot read the input script " + v);
            std::stringstream text;
            text << in.rdbuf();
            std::string error;
            // Events are appended, so several --input files add up to one script.
            if (!s3d::headless::parseInputScript(text.str(), options.script, error))
                return fail(v + ": " + error);
        } else if (arg == "--shot") {
            if (!value(v)) return fail("--shot needs N:FILE");
            // Only the first colon splits: "3:a:b.png" is step 3 and file "a:b.png".
            const size_t colon = v.find(':');
            uint64_t step = 0;
            if (colon == std::string::npos || colon + 1 == v.size() || !parseU64(v.substr(0, colon), step) || step == 0)
                return fail("--shot needs N:FILE with a step N from 1, not \"" + v + "\"");
            options.shots.emplace_back(step, v.substr(colon + 1));
        } else if (arg == "--frames") {
            // Zero is refused because closeAtFrame uses it for "never".
            if (!value(v) || !parseU64(v, options.closeAtFrame) || options.closeAtFrame == 0)
                return fail("--frames needs a step number from 1");
        } else if (arg == "--seed") {
            if (!value(v) || !parseU64(v, options.seed)) return fail("--seed needs a number");
        } else if (arg == "--sound-log") {
            if (!value(v) || v.empty()) return fail("--sound-log needs a file");
            options.soundLogFile = v;
        } else {
            return fail("unknown option " + arg);
        }
    }
    // Checked after the loop so that the order of the two options does not matter.
    if (options.noArchive && options.archiveFile) return fail("--archive and --no-archive exclude each other");

    const s3d::headless::Result result = s3d::headless::run(options, [] { Main(); });
    // The command line was valid here, so the reason is printed without the usage text.
    if (!result.ran) {
        std::cerr << "tolvane-headless: " << result.error << "\n";
        return 1;
    }
    std::cout << "frames: " << result.frames << std::endl;
    return 0;
}
