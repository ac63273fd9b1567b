// Tests of the tolvane-pack program, run as the build runs it: packing a
// folder, listing and extracting, quiet rebuilds, and its refusal of
// damaged archives and of entries that would land outside the target.
#include "kit/internal.hpp"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct PackRun {
    int exitCode = -1;    // -1 when the program did not exit normally (a crash)
    std::string out;
    std::string err;
};

std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void spit(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

class Pack : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = fs::path(TOLVANE_BUILD_DIR) / "test-scratch" / ("pack-" + std::string(info->name()) + "-" + std::to_string(getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    PackRun pack(const std::string& args) {
        const fs::path out = dir_ / "stdout.txt", err = dir_ / "stderr.txt";
        const std::string cmd = std::string(TOLVANE_BUILD_DIR) + "/tolvane-pack " + args + " >" + out.string() + " 2>" + err.string();
        const int status = std::system(cmd.c_str());
        PackRun r;
        if (status != -1 && WIFEXITED(status)) r.exitCode = WEXITSTATUS(status);
        r.out = slurp(out);
        r.err = slurp(err);
        return r;
    }

    std::string q(const fs::path& p) const { return "'" + p.string() + "'"; }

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
    spit(src / "GerAssets/room.png", std::string("\x89PNG\0\1", 6));
    spit(src / "GerAssets/Tips/0.txt", "Größe\n");
    spit(src / "GerAssets/B.txt", "");
    spit(src / "A.txt", "abc");
    fs::create_directories(src / "GerAssets/leer");  // empty folders hold no entry

    ASSERT_EQ(pack(q(src) + " " + q(dir_ / "out.s3a")).exitCode, 0);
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
        EXPECT_EQ(list.out, "") << c.name;
        const PackRun extract = pack("--extract " + q(file) + " " + q(dir_ / "x"));
        EXPECT_GT(extract.exitCode, 0) << c.name;
        EXPECT_FALSE(fs::exists(dir_ / "x")) << c.name;
    }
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
        const PackRun r = pack("--extract " + q(archive) + " " + q(dir_ / "out" / "inner"));
        EXPECT_GT(r.exitCode, 0) << path;
        EXPECT_NE(r.err.find("refusing"), std::string::npos) << path << ": " << r.err;
        EXPECT_FALSE(fs::exists(dir_ / "out" / "inner" / "first.txt")) << path;
        EXPECT_FALSE(fs::exists(dir_ / "out" / "evil.txt")) << path;
        EXPECT_FALSE(fs::exists(dir_ / "evil.txt")) << path;
    }
    // A name that merely contains dots is fine.
    const fs::path archive = dir_ / "dots.s3a";
    writeArchive(archive, {{"a/..b/c..txt", bytesOf("ok")}});
    EXPECT_EQ(pack("--extract " + q(archive) + " " + q(dir_ / "dots")).exitCode, 0);
    EXPECT_EQ(slurp(dir_ / "dots/a/..b/c..txt"), "ok");
}

TEST_F(Pack, ExtractDoesNotFollowALinkOutOfTheFolder) {
    const fs::path target = dir_ / "target";
    const fs::path outside = dir_ / "outside";
    fs::create_directories(target);
    fs::create_directories(outside);
    fs::create_directory_symlink(outside, target / "link");
    const fs::path archive = dir_ / "link.s3a";
    writeArchive(archive, {{"link/evil.txt", bytesOf("evil")}});
    const PackRun r = pack("--extract " + q(archive) + " " + q(target));
    EXPECT_GT(r.exitCode, 0);
    EXPECT_FALSE(fs::exists(outside / "evil.txt"));
}

TEST_F(Pack, BadCommandLinesFail) {
    EXPECT_GT(pack("").exitCode, 0);
    EXPECT_GT(pack("--list").exitCode, 0);
    EXPECT_GT(pack("--bogus a b").exitCode, 0);
    const PackRun r = pack(q(dir_ / "no-such-folder") + " " + q(dir_ / "out.s3a"));
    EXPECT_GT(r.exitCode, 0);
    EXPECT_FALSE(r.err.empty());
    EXPECT_FALSE(fs::exists(dir_ / "out.s3a"));
}
