// Fixture archives and scratch folders for tests.
#include "tests/support/Fixtures.hpp"

#include "kit/internal.hpp"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace fixtures {

std::string scratchDir(const std::string& tag) {
    static std::atomic<int> n{0};
    const auto dir = std::filesystem::temp_directory_path() /
                     ("tolvane-" + tag + "-" + std::to_string(getpid()) + "-" + std::to_string(n++));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir.string();
}

std::string writeArchive(const std::vector<std::pair<std::string, std::string>>& entries, const std::string& tag) {
    std::vector<s3d::detail::ArchiveEntry> list;
    for (const auto& [path, content] : entries)
        list.push_back(s3d::detail::ArchiveEntry{path, std::vector<uint8_t>(content.begin(), content.end())});
    const std::vector<uint8_t> bytes = s3d::detail::packArchive(list);
    const std::string file = scratchDir(tag) + "/fixture.s3a";
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return file;
}

s3d::FileArchive openArchive(const std::vector<std::pair<std::string, std::string>>& entries, const std::string& tag) {
    return s3d::FileArchive(s3d::fromUtf8(writeArchive(entries, tag)));
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

}  // namespace fixtures
