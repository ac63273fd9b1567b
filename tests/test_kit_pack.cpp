// Tests of the tolvane-pack program, run as the build runs it: packing a
// folder, listing and extracting, quiet rebuilds, and its refusal of
// damaged archives and of entries that would land outside the target.
#include "kit/internal.hpp"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// What Pack::pack hands back from one run. The tests for refusals ask for exitCode greater than 0
// rather than unequal to 0, so the -1 left by a run without a normal exit does not pass as a
// proper refusal.
struct PackRun {
    int exitCode = -1;    // -1 when the program did not exit normally (a crash)
    std::string out;
    std::string err;
};

// Reads in binary so that contents compare byte for byte. A file that cannot be opened gives an
// empty string, the same as an empty file.
std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Makes the parent folders and replaces a file that is already there. The stream closes on return,
// so a program started next sees all the bytes.
void spit(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// Gives each test its own scratch folder and runs the built program through the shell. Archives
// come either from the program itself or, through writeArchive, straight from the kit's packer.
class Pack : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Test name and process id together keep tests that run at the same time in separate
        // processes apart. The folder is emptied first because an aborted run with the same id may
        // have left files.
        dir_ = fs::path(TOLVANE_BUILD_DIR) / "test-scratch" / ("pack-" + std::string(info->name()) + "-" + std::to_string(getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    // remove_all deletes symbolic links themselves and does not follow them, so the links some
    // tests plant do no harm here.
    void TearDown() override { fs::remove_all(dir_); }

    // The arguments go to the shell as they are, so callers must wrap paths in q(). Each call
    // overwrites stdout.txt and stderr.txt in dir_, which is why their contents are copied into
    // the result.
    PackRun pack(const std::string& args) {
        const fs::path out = dir_ / "stdout.txt", err = dir_ / "stderr.txt";
        const std::string cmd = std::string(TOLVANE_BUILD_DIR) + "/tolvane-pack " + args + " >" + out.string() + " 2>" + err.string();
        const int status = std::system(cmd.c_str());
        PackRun r;
        // system() returns -1 when it could start no child, and WEXITSTATUS has a meaning only
        // after WIFEXITED says yes; otherwise exitCode keeps its -1.
        if (status != -1 && WIFEXITED(status)) r.exitCode = WEXITSTATUS(status);
        r.out = slurp(out);
        r.err = slurp(err);
        return r;
    }

    // Single quotes stop the shell from splitting at spaces, as in the case names used as folders
    // below. The path itself must hold no single quote.
    std::string q(const fs::path& p) const { return "'" + p.string() + "'"; }

    // Packs in memory instead of running the program, so an entry can carry a name such as
    // "../evil.txt" that packing a real folder would not yield.
    void writeArchive(const fs::path& path, const std::vector<s3d::detail::ArchiveEntry>& entries) {
        const auto bytes = s3d::detail::packArchive(entries);
        spit(path, std::string(bytes.begin(), bytes.end()));
    }

    fs::path dir_;
};

std::vector<uint8_t> bytesOf(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

}  // namespace

TEST_F(Pack, PacksListsAndExtractsAFolder) {
    const fs::path src = dir_ / "src";
    // The explicit length of 6 keeps the zero byte and the \1 after it; without it the string
    // would end at "PNG".
    spit(src / "GerAssets/room.png", std::string("\x89PNG\0\1", 6));
    // In UTF-8 the ö and the ß take two bytes each, so with the line break this is 8 bytes, the
    // size expected in the listing and from the kit's load.
    spit(src / "GerAssets/Tips/0.txt", "Größe\n");
    spit(src / "GerAssets/B.txt", "");
    spit(src / "A.txt", "abc");
    fs::create_directories(src / "GerAssets/leer");  // empty folders hold no entry

    ASSERT_EQ(pack(q(src) + " " + q(dir_ / "out.s3a")).exitCode, 0);
    // The expected order is by byte value, upper case before lower, so "Tips/0.txt" comes before
    // "room.png".
    const PackRun list = pack("--list " + q(dir_ / "out.s3a"));
    ASSERT_EQ(list.exitCode, 0) << list.err;
    // Sorted by path, "/" separators, relative to the folder.
    EXPECT_EQ(list.out, "3 A.txt\n0 GerAssets/B.txt\n8 GerAssets/Tips/0.txt\n6 GerAssets/room.png\n");

    ASSERT_EQ(pack("--extract " + q(dir_ / "out.s3a") + " " + q(dir_ / "back")).exitCode, 0);
    for (const char* f : {"A.txt", "GerAssets/B.txt", "GerAssets/Tips/0.txt", "GerAssets/room.png"})
        EXPECT_EQ(slurp(dir_ / "back" / f), slurp(src / f)) << f;

    // The kit opens what the packer wrote.
    s3d::FileArchive archive(s3d::fromUtf8((dir_ / "out.s3a").string()));
    ASSERT_TRUE(archive.isOpen());
    EXPECT_EQ(archive.load(u"GerAssets/Tips/0.txt").size(), 8u);
}

TEST_F(Pack, RepackingTheSameFolderLeavesTheArchiveUntouched) {
    const fs::path src = dir_ / "src";
    spit(src / "x/1.bin", "one");
    spit(src / "y.bin", "two");
    const fs::path out = dir_ / "out.s3a";
    ASSERT_EQ(pack(q(src) + " " + q(out)).exitCode, 0);
    const std::string first = slurp(out);
    // Setting the archive's time back a day makes a rewrite show up even where file times are
    // coarse or both runs fall in the same instant.
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(24);
    fs::last_write_time(out, old);

    ASSERT_EQ(pack(q(src) + " " + q(out)).exitCode, 0);
    EXPECT_EQ(fs::last_write_time(out), old);  // not rewritten
    EXPECT_EQ(slurp(out), first);

    spit(src / "y.bin", "changed");
    ASSERT_EQ(pack(q(src) + " " + q(out)).exitCode, 0);
    EXPECT_NE(fs::last_write_time(out), old);
    EXPECT_NE(slurp(out), first);
    EXPECT_FALSE(fs::exists(dir_ / "out.s3a.tmp"));
}

TEST_F(Pack, DamagedArchivesGiveAClearErrorAndNoCrash) {
    const fs::path good = dir_ / "good.s3a";
    writeArchive(good, {{"a.txt", bytesOf("hallo")}, {"b.txt", bytesOf("welt")}});
    const std::string bytes = slurp(good);
    struct Case { const char* name = ""; std::string bytes; };
    std::string flipped = bytes;
    // Turns over one bit and leaves the length and the first four bytes alone, so neither a size
    // check nor a look at the start of the file would notice.
    flipped[20] ^= 0x40;
    const Case cases[] = {
        {"empty", ""},
        {"cut", bytes.substr(0, bytes.size() / 2)},
        {"bad magic", "XXXX" + bytes.substr(4)},
        {"flipped bit", flipped},
    };
    for (const auto& c : cases) {
        const fs::path file = dir_ / "bad.s3a";
        spit(file, c.bytes);
        const PackRun list = pack("--list " + q(file));
        EXPECT_GT(list.exitCode, 0) << c.name;
        EXPECT_NE(list.err.find("damaged"), std::string::npos) << c.name << ": " << list.err;
        // Listing is all or nothing: not even entries that precede the damage may be printed.
        EXPECT_EQ(list.out, "") << c.name;
        const PackRun extract = pack("--extract " + q(file) + " " + q(dir_ / "x"));
        EXPECT_GT(extract.exitCode, 0) << c.name;
        // The target must not even be created. That also lets all the cases share the one name
        // "x".
        EXPECT_FALSE(fs::exists(dir_ / "x")) << c.name;
    }
    // An archive that does not exist needs only a failure and some message, not the word
    // "damaged".
    const PackRun missing = pack("--list " + q(dir_ / "nothing.s3a"));
    EXPECT_GT(missing.exitCode, 0);
    EXPECT_FALSE(missing.err.empty());
}

TEST_F(Pack, ExtractRefusesPathsLeavingTheFolder) {
    const char* bad[] = {"../evil.txt", "a/../../evil.txt", "/tmp/evil.txt", "..", "ok/.."};
    for (const char* path : bad) {
        const fs::path archive = dir_ / "evil.s3a";
        // A harmless entry first: nothing at all is written when one entry is refused.
        writeArchive(archive, {{"first.txt", bytesOf("1")}, {path, bytesOf("evil")}});
        // The target lies two levels down, so a path that climbs out still ends inside dir_, where
        // the checks can see it: "../evil.txt" and "a/../../evil.txt" would both land at
        // out/evil.txt.
        const PackRun r = pack("--extract " + q(archive) + " " + q(dir_ / "out" / "inner"));
        EXPECT_GT(r.exitCode, 0) << path;
        EXPECT_NE(r.err.find("refusing"), std::string::npos) << path << ": " << r.err;
        EXPECT_FALSE(fs::exists(dir_ / "out" / "inner" / "first.txt")) << path;
        EXPECT_FALSE(fs::exists(dir_ / "out" / "evil.txt")) << path;
        EXPECT_FALSE(fs::exists(dir_ / "evil.txt")) << path;
    }
    // A name that merely contains dots is fine.
    const fs::path archive = dir_ / "dots.s3a";
    // Both parts contain ".." within a longer name, so a refusal has to compare whole path parts
    // and not search for two dots.
    writeArchive(archive, {{"a/..b/c..txt", bytesOf("ok")}});
    EXPECT_EQ(pack("--extract " + q(archive) + " " + q(dir_ / "dots")).exitCode, 0);
    EXPECT_EQ(slurp(dir_ / "dots/a/..b/c..txt"), "ok");
}

TEST_F(Pack, ExtractDoesNotFollowALinkOutOfTheFolder) {
    const fs::path target = dir_ / "target";
    const fs::path outside = dir_ / "outside";
    fs::create_directories(target);
    fs::create_directories(outside);
    // The entry's own path has no ".." and looks ordinary; only this link, already on disk, leads
    // it out of the target.
    fs::create_directory_symlink(outside, target / "link");
    const fs::path archive = dir_ / "link.s3a";
    writeArchive(archive, {{"link/evil.txt", bytesOf("evil")}});
    const PackRun r = pack("--extract " + q(archive) + " " + q(target));
    EXPECT_GT(r.exitCode, 0);
    EXPECT_FALSE(fs::exists(outside / "evil.txt"));
}

// What a test folder holds: every path below it (links not followed), "/"-separated, sorted.
std::vector<std::string> listing(const fs::path& dir) {
    std::vector<std::string> out;
    // lexically_relative works on the text alone. fs::relative would resolve links and report
    // where they lead instead of their own names. Sorting is needed because the iteration order is
    // unspecified.
    for (const auto& e : fs::recursive_directory_iterator(dir)) out.push_back(e.path().lexically_relative(dir).generic_string());
    std::sort(out.begin(), out.end());
    return out;
}

TEST_F(Pack, ExtractNeverWritesThroughWhatTheFolderAlreadyHolds) {
    // Each case puts something into the target folder that leads outside it;
    // the first entry is harmless, and nothing at all may be written.
    struct Case {
        const char* name = "";
        // Runs once the target folder and outside/keep.txt exist, since a hard link needs a real
        // file to point at.
        std::function<void(const fs::path& target, const fs::path& outside)> prepare;
        std::string entry;
        const char* why = "";
    };
    // For a dangling link fs::exists answers false, as it follows the link, yet the program must
    // still report the name as taken. Writing to the hard link would change outside/keep.txt,
    // because both names share one content.
    const Case cases[] = {
        {"dangling link", [](auto& t, auto& o) { fs::create_symlink(o / "new.txt", t / "b.txt"); }, "b.txt",
         "already exists"},
        {"hard link", [](auto& t, auto& o) { fs::create_hard_link(o / "keep.txt", t / "b.txt"); }, "b.txt",
         "already exists"},
        {"dangling folder link", [](auto& t, auto& o) { fs::create_directory_symlink(o / "new", t / "sub"); },
         "sub/b.txt", "symbolic link"},
        {"folder link", [](auto& t, auto& o) { fs::create_directory_symlink(o, t / "sub"); }, "sub/b.txt",
         "symbolic link"},
        {"file on the way", [](auto& t, auto&) { spit(t / "sub", "x"); }, "sub/b.txt", "not a folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path target = dir_ / c.name / "target", outside = dir_ / c.name / "outside";
        fs::create_directories(target);
        spit(outside / "keep.txt", "keep");
        c.prepare(target, outside);
        // Taken after prepare, so the planted link or file counts as part of the state that must
        // survive.
        const auto before = listing(target);
        const fs::path archive = dir_ / "a.s3a";
        writeArchive(archive, {{"a.txt", bytesOf("1")}, {c.entry, bytesOf("evil")}});
        const PackRun r = pack("--extract " + q(archive) + " " + q(target));
        EXPECT_EQ(r.exitCode, 1);
        // The message has to name the offending entry, not the harmless a.txt packed before it.
        EXPECT_NE(r.err.find("refusing entry \"" + c.entry + "\""), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.why), std::string::npos) << r.err;
        EXPECT_EQ(listing(target), before);
        // A write through one of the dangling links would show up here as "new.txt" or "new".
        EXPECT_EQ(listing(outside), std::vector<std::string>{"keep.txt"});
        EXPECT_EQ(slurp(outside / "keep.txt"), "keep");
    }
}

TEST_F(Pack, ExtractChecksEveryEntryBeforeWritingAny) {
    // One byte over the 255 that Linux file systems commonly allow for a single name.
    const std::string longPart(256, 'n');
    // Each round adds 201 bytes, so the loop stops after 21 rounds at 4221, past Linux's path
    // limit of 4096. Every part has only 200 letters, so it is the total that is too long and not
    // a single name.
    std::string longPath;
    while (longPath.size() <= 4096) longPath += std::string(200, 'p') + "/";
    longPath += "f";
    struct Case {
        const char* name = "";
        std::string entry;
        const char* why = "";
    };
    // The last case clashes with "a.txt" from the same archive, not with anything on disk: one
    // name cannot be both file and folder.
    const Case cases[] = {
        {"long part", longPart, "too long"},
        {"long part in a folder", "sub/" + longPart + "/x", "too long"},
        {"long path", longPath, "too long"},
        {"empty part", "sub//x", "empty"},
        {"a file where another entry needs a folder", "a.txt/x", "needs it as a folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path archive = dir_ / "a.s3a";
        writeArchive(archive, {{"a.txt", bytesOf("1")}, {"sub/0.txt", bytesOf("0")}, {c.entry, bytesOf("2")}});
        const fs::path target = dir_ / "out";
        const PackRun r = pack("--extract " + q(archive) + " " + q(target));
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_NE(r.err.find(c.why), std::string::npos) << r.err;
        // These paths stay below the target, so the reason given must not be the one for paths
        // that leave it.
        EXPECT_EQ(r.err.find("outside"), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(target));
    }
    // Into a folder that holds other things, real folders included, all is well.
    const fs::path target = dir_ / "full";
    // The folder "sub" is there beforehand with a file of its own; extraction has to add to it and
    // leave mine.txt in place.
    spit(target / "sub/mine.txt", "mine");
    const fs::path archive = dir_ / "ok.s3a";
    writeArchive(archive, {{"a.txt", bytesOf("1")}, {"sub/0.txt", bytesOf("0")}, {"sub/new/1.txt", bytesOf("one")}});
    const PackRun r = pack("--extract " + q(archive) + " " + q(target));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(listing(target), (std::vector<std::string>{"a.txt", "sub", "sub/0.txt", "sub/mine.txt", "sub/new",
                                                          "sub/new/1.txt"}));
    EXPECT_EQ(slurp(target / "sub/new/1.txt"), "one");
    // Once more into the same folder: every name is there already, nothing changes.
    const PackRun again = pack("--extract " + q(archive) + " " + q(target));
    // Extraction does not overwrite, so even an identical second run is refused, at a.txt.
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_NE(again.err.find("\"a.txt\" already exists"), std::string::npos) << again.err;
}

TEST_F(Pack, ExtractThatFailsPartWayTakesBackWhatItMade) {
    // A file size limit of 1 KiB makes the write of the third entry fail.
    const fs::path target = dir_ / "out";
    spit(target / "keep/mine.txt", "mine");
    const fs::path archive = dir_ / "big.s3a";
    writeArchive(archive, {{"a.txt", bytesOf("1")},
                           {"keep/new/b.txt", bytesOf("2")},
                           {"keep/new/deeper/big.bin", std::vector<uint8_t>(4096, 7)}});
    // bash is called by name because it counts ulimit -f in blocks of 1024 bytes, where other
    // shells may use 512. Ignoring XFSZ passes on to the program, so an oversized write returns an
    // error instead of killing it. The limit holds only for this shell and its children.
    const std::string cmd = "ulimit -f 1; trap '' XFSZ; " + std::string(TOLVANE_BUILD_DIR) + "/tolvane-pack --extract " +
                            q(archive) + " " + q(target) + " 2>" + q(dir_ / "err.txt");
    // The whole command sits in double quotes, so the single quotes from q() and the trap reach
    // bash intact.
    const int status = std::system(("bash -c \"" + cmd + "\"").c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_NE(slurp(dir_ / "err.txt").find("cannot write \"keep/new/deeper/big.bin\""), std::string::npos)
        << slurp(dir_ / "err.txt");
    // a.txt, keep/new and all below it are gone again, while "keep", which was there before the
    // run, stays with its file.
    EXPECT_EQ(listing(target), (std::vector<std::string>{"keep", "keep/mine.txt"}));
}

TEST_F(Pack, BadCommandLinesFail) {
    EXPECT_GT(pack("").exitCode, 0);
    EXPECT_GT(pack("--list").exitCode, 0);
    EXPECT_GT(pack("--bogus a b").exitCode, 0);
    const PackRun r = pack(q(dir_ / "no-such-folder") + " " + q(dir_ / "out.s3a"));
    EXPECT_GT(r.exitCode, 0);
    EXPECT_FALSE(r.err.empty());
    // A missing source folder must not leave an archive behind, not even an empty one.
    EXPECT_FALSE(fs::exists(dir_ / "out.s3a"));
}
