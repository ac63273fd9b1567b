// The headless back end: no window and no SDL, a virtual clock that never
// waits, scripted input and a hook that sees every presented frame. It is
// what the `tolvane-headless` program and the tests run the game on.
#include "kit/headless.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <limits>
#include <sstream>

namespace s3d::headless {

// ---------------------------------------------------------------- keys and script

bool keyFromName(const std::string& name, Key& key) {
    // Upper-casing a copy makes the match ignore case, so "f5", "Escape" and "a" all work. The
    // cast matters because toupper is undefined for negative char values.
    std::string n;
    for (char c : name) n += char(std::toupper(static_cast<unsigned char>(c)));
    if (n.size() == 1 && n[0] >= 'A' && n[0] <= 'Z') {
        // This arithmetic needs Key::A to Key::Z to be consecutive and in order: "c" becomes
        // Key::A + 2. The F keys below rely on the same for F1 to F12.
        key = Key(int(Key::A) + (n[0] - 'A'));
        return true;
    }
    if (n.size() >= 2 && n.size() <= 3 && n[0] == 'F') {
        int f = 0;
        auto [end, ec] = std::from_chars(n.data() + 1, n.data() + n.size(), f);
        // The whole rest of the word must be a number from 1 to 12 without a leading zero, so
        // "F12" passes while "F01", "F13" and "F1X" fail. A lone "F" was already taken as a
        // letter.
        if (ec == std::errc() && end == n.data() + n.size() && n[1] != '0' && f >= 1 && f <= 12) {
            key = Key(int(Key::F1) + (f - 1));
            return true;
        }
        return false;
    }
    if (n == "ESCAPE") { key = Key::Escape; return true; }
    if (n == "SPACE") { key = Key::Space; return true; }
    if (n == "ENTER") { key = Key::Enter; return true; }
    return false;
}

namespace {

// Succeeds only if the entire string is one number that fits T, so "12x" and an out-of-range value
// both fail. On failure the content of out should not be relied on.
template <typename T>
bool parseNumber(const std::string& s, T& out) {
    if (s.empty()) return false;
    const char* first = s.data();
    // from_chars does not accept a leading plus, so it is skipped here and "+3" reads as 3. A lone
    // "+" leaves no digits and fails.
    if (*first == '+') ++first;
    auto [end, ec] = std::from_chars(first, s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size();
}

bool parseButton(const std::string& s, bool& right) {
    if (s == "left") { right = false; return true; }
    if (s == "right") { right = true; return true; }
    return false;
}

// Parses one non-blank, non-comment line's words into an event.
bool parseEvent(const std::vector<std::string>& w, InputEvent& e, std::string& why) {
    using T = InputEvent::Type;
    // w[0] can be read unchecked because parseInputScript skips lines without words. Frame 0 is
    // refused because script steps count from 1.
    if (!parseNumber(w[0], e.frame) || e.frame == 0) {
        why = "the frame must be a step number from 1, not \"" + w[0] + "\"";
        return false;
    }
    if (w.size() < 2) { why = "an event is missing after the frame"; return false; }
    const std::string& ev = w[1];
    // Checks for exactly args words after the frame and the event name. It has to run before
    // point, key or any direct use of w[2] onwards, since those index without a check; the &&
    // chains below depend on that order.
    auto need = [&](size_t args, const char* form) {
        if (w.size() == args + 2) return true;
        why = std::string("expected \"") + form + "\"";
        return false;
    };
    auto point = [&](size_t i) {
        if (parseNumber(w[i], e.x) && parseNumber(w[i + 1], e.y)) return true;
        why = "bad coordinates \"" + w[i] + " " + w[i + 1] + "\"";
        return false;
    };
    auto key = [&](size_t i) {
        if (keyFromName(w[i], e.key)) return true;
        why = "unknown key \"" + w[i] + "\"";
        return false;
    };
    if (ev == "move") { e.type = T::Move; return need(2, "move X Y") && point(2); }
    if (ev == "click") { e.type = T::Click; return need(2, "click X Y") && point(2); }
    if (ev == "press") {
        e.type = T::Press;
        if (!need(3, "press left|right X Y")) return false;
        if (!parseButton(w[2], e.right)) { why = "unknown button \"" + w[2] + "\""; return false; }
        // The button takes w[2], so the coordinates start one word later than for move and click:
        // "10 press left 40 50" has them at w[3] and w[4].
        return point(3);
    }
    if (ev == "release") {
        e.type = T::Release;
        if (!need(1, "release left|right")) return false;
        if (!parseButton(w[2], e.right)) { why = "unknown button \"" + w[2] + "\""; return false; }
        return true;
    }
    if (ev == "key") { e.type = T::KeyDown; return need(1, "key NAME") && key(2); }
    if (ev == "hold") {
        e.type = T::KeyHold;
        if (!need(2, "hold NAME K") || !key(2)) return false;
        // A hold of 0 or fewer steps is refused, because its release would fall due no later than
        // the step that presses the key.
        if (!parseNumber(w[3], e.amount) || e.amount < 1) {
            why = "the hold must last at least one step, not \"" + w[3] + "\"";
            return false;
        }
        return true;
    }
    if (ev == "wheel") {
        e.type = T::Wheel;
        if (!need(1, "wheel D")) return false;
        if (!parseNumber(w[2], e.amount)) { why = "bad wheel amount \"" + w[2] + "\""; return false; }
        return true;
    }
    if (ev == "close") { e.type = T::Close; return need(0, "close"); }
    why = "unknown event \"" + ev + "\"";
    return false;
}

}  // namespace

bool parseInputScript(const std::string& text, std::vector<InputEvent>& out, std::string& error) {
    // Events gather in a local list and reach out only once every line has parsed, so a bad line
    // leaves the caller's list untouched. Success appends to what out already holds.
    std::vector<InputEvent> events;
    std::istringstream in(text);
    std::string line;
    size_t number = 0;
    while (std::getline(in, line)) {
        // Blank and comment lines are counted too, so the number in an error message matches the
        // line in the script text.
        ++number;
        std::istringstream words(line);
        std::vector<std::string> w{std::istream_iterator<std::string>(words), std::istream_iterator<std::string>()};
        // Only a line whose first word starts with '#' is a comment. A '#' after an event counts
        // as extra words and makes that event fail.
        if (w.empty() || w[0][0] == '#') continue;
        InputEvent e;
        std::string why;
        if (!parseEvent(w, e, why)) {
            error = "line " + std::to_string(number) + ": " + why;
            return false;
        }
        events.push_back(e);
    }
    out.insert(out.end(), events.begin(), events.end());
    error.clear();
    return true;
}

// ---------------------------------------------------------------- hook input

void InputControl::moveTo(int32_t x, int32_t y) { state.cursor = Point{x, y}; }
void InputControl::setLeft(bool down) { state.left = down; }
void InputControl::setRight(bool down) { state.right = down; }

void InputControl::setKey(Key key, bool down) {
    // The key is used as an array index, so values outside the range, Key::Count included, are
    // ignored.
    if (int(key) >= 0 && key < Key::Count) state.keys[size_t(key)] = down;
}

// Replaces the amount instead of adding to it. poll sets it back to zero at the start of the next
// step.
void InputControl::wheel(int32_t amount) { state.wheel = amount; }

void InputControl::click(int32_t x, int32_t y) {
    moveTo(x, y);
    state.left = true;
    // The release is queued for the next step, so a click at step 5 is down in that poll and let
    // go at the start of poll 6. Releases run before new events, so a second click at step 6
    // leaves no gap between the two.
    later.push_back({step + 1, [](InputState& s) { s.left = false; }});
}

void InputControl::pressKey(Key key) {
    // Leaving before anything is queued keeps the index inside the release function valid.
    if (!(int(key) >= 0 && key < Key::Count)) return;
    state.keys[size_t(key)] = true;
    later.push_back({step + 1, [key](InputState& s) { s.keys[size_t(key)] = false; }});
}

void InputControl::close() { closed = true; }

// ---------------------------------------------------------------- back end

namespace {

// Feeds the kit from a script and a hook, with control_ carrying cursor, buttons and keys from one
// poll to the next. It keeps references to the options, hook and result, which must outlive it;
// only the script is copied, so that it can be sorted.
class HeadlessBackend final : public detail::Backend {
public:
    HeadlessBackend(const Options& options, const FrameHook& hook, Result& result)
        : options_(options), hook_(hook), result_(result), script_(options.script) {
        // poll walks the script once, front to back, so it must be ordered by frame. The stable
        // sort keeps a "move" ahead of a "key" written after it for the same frame.
        std::stable_sort(script_.begin(), script_.end(),
                         [](const InputEvent& a, const InputEvent& b) { return a.frame < b.frame; });
    }

    void setTitle(const String&) override {}
    void setSize(int32_t, int32_t) override {}

    void present(const Image& frame, uint64_t step) override {
        // The list is searched in full, so several files may be asked for at the same step. A
        // failed write is reported and the run goes on.
        for (const auto& [shotStep, file] : options_.shots) {
            if (shotStep != step) continue;
            if (!frame.savePng(file)) std::cerr << "tolvane-headless: could not write " << file << "\n";
        }
    }

    void pace() override {}

    // The input the game sees after `step`: releases queued for this step,
    // then the script's events for it, then the hook.
    InputState poll(const InputState&, uint64_t step) override {
        InputControl& c = control_;
        c.step = step;
        // The wheel is an amount for one step, unlike the cursor, buttons and keys, which hold
        // until something changes them.
        c.state.wheel = 0;
        for (size_t i = 0; i < c.later.size();) {
            if (c.later[i].frame <= step) {
                // The function is moved out and its entry erased before the call, so it does not
                // run from inside the list. The index stays put because the next entry has slid
                // into this place.
                auto apply = std::move(c.later[i].apply);
                c.later.erase(c.later.begin() + std::ptrdiff_t(i));
                if (apply) apply(c.state);
            } else {
                ++i;
            }
        }
        while (next_ < script_.size() && script_[next_].frame <= step) apply(script_[next_++], step);
        if (hook_) {
            FrameView view{step, detail::framebuffer(), detail::soundStates(), c};
            hook_(view);
        }
        // Zero means no limit. The test comes after the hook, and closed is not reset by later
        // polls, so each further poll reports quit as well.
        if (options_.closeAtFrame != 0 && step >= options_.closeAtFrame) c.closed = true;
        InputState seen = c.state;
        seen.quit = c.closed;
        return seen;
    }

    void messageBox(const String&, const String& text) override {
        // The text is recorded whether or not it is printed, and the call returns at once without
        // waiting for an answer.
        result_.messages.push_back(text);
        if (options_.printMessages) std::cout << "message: " << toUtf8(text) << std::endl;
    }

    void sleepMs(int32_t) override {}

private:
    void apply(const InputEvent& e, uint64_t step) {
        using T = InputEvent::Type;
        InputControl& c = control_;
        switch (e.type) {
        case T::Move: c.moveTo(e.x, e.y); break;
        case T::Click: c.click(e.x, e.y); break;
        case T::Press:
            // Nothing is queued here: unlike a click, a press stays down until a release event or
            // the hook ends it.
            c.moveTo(e.x, e.y);
            (e.right ? c.state.right : c.state.left) = true;
            break;
        case T::Release: (e.right ? c.state.right : c.state.left) = false; break;
        case T::KeyDown: c.pressKey(e.key); break;
        case T::KeyHold: {
            const Key key = e.key;
            c.setKey(key, true);
            // A hold of 3 at step 10 is down in polls 10, 11 and 12, and is released at the start
            // of poll 13.
            c.later.push_back({step + uint64_t(e.amount), [key](InputState& s) { s.keys[size_t(key)] = false; }});
            break;
        }
        case T::Wheel: c.state.wheel = e.amount; break;
        case T::Close: c.closed = true; break;
        }
    }

    const Options& options_;
    const FrameHook& hook_;
    Result& result_;
    std::vector<InputEvent> script_;   // sorted by frame, file order kept within one
    size_t next_ = 0;                  // first script event not yet applied
    InputControl control_;
};

// Returns null when the file cannot be opened; an empty file gives an empty vector instead. Binary
// mode keeps the bytes free of newline translation.
std::shared_ptr<const std::vector<uint8_t>> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return nullptr;
    auto bytes = std::make_shared<std::vector<uint8_t>>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) return nullptr;
    return bytes;
}

}  // namespace

Result run(const Options& given, const std::function<void()>& entry, const FrameHook& hook) {
    Result result;
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path oldDir = fs::current_path(ec);
    // Files named in the options are relative to where the run was started,
    // not to the --dir folder.
    Options options = given;
    // Must be applied before the folder changes below, since fs::absolute resolves against the
    // current one. Empty paths stay empty, which keeps an unset option unset.
    auto anchor = [&](std::string& path) {
        if (!path.empty()) path = fs::absolute(path, ec).string();
    };
    if (options.archiveFile) anchor(*options.archiveFile);
    for (auto& shot : options.shots) anchor(shot.second);
    anchor(options.soundLogFile);
    if (!options.dir.empty()) {
        fs::create_directories(options.dir, ec);
        fs::current_path(options.dir, ec);
        // current_path overwrites the code left by create_directories, so what decides is whether
        // the folder could be entered. Returning here leaves ran unset, and the kit has not been
        // touched yet.
        if (ec) {
            result.error = "cannot use the folder " + options.dir + ": " + ec.message();
            return result;
        }
    }

    // Built from the local options with their anchored paths. The kit holds a plain pointer to
    // this object until setBackend(nullptr) below.
    HeadlessBackend backend(options, hook, result);
    detail::resetKit();
    detail::setBackend(&backend);
    // noArchive wins if both options are set. With neither, the embedded archive is left as it is.
    if (options.noArchive) {
        detail::setEmbeddedArchive(nullptr);
    } else if (options.archiveFile) {
        auto bytes = readFile(*options.archiveFile);
        if (!bytes) std::cerr << "tolvane-headless: cannot read " << *options.archiveFile << "; running without an archive\n";
        // An unreadable file passes null, the same as asking for no archive.
        detail::setEmbeddedArchive(std::move(bytes));
    }
    detail::setSoundLogFile(options.soundLogFile);
    seedRandom(options.seed);

    result.ran = true;
    if (entry) entry();

    result.frames = frameCount();
    // present only matches steps that were reached, so a shot at step 500 in a run of 300 would
    // otherwise be missing without a word.
    for (const auto& [step, file] : options.shots)
        if (step > result.frames)
            std::cerr << "tolvane-headless: the game made no step " << step << "; " << file << " was not written\n";
    result.soundLog = detail::soundLogLines();
    detail::setSoundLogFile("");
    // The backend is a local of this function, so the kit must drop its pointer before the return.
    detail::setBackend(nullptr);
    // Mirrors the condition under which the archive was replaced above.
    if (options.noArchive || options.archiveFile) detail::restoreEmbeddedArchive();
    // oldDir is empty if the starting folder could not be read, and then there is nothing to go
    // back to.
    if (!options.dir.empty() && !oldDir.empty()) fs::current_path(oldDir, ec);
    return result;
}

}  // namespace s3d::headless
