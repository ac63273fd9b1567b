// tolvane-pack: builds the asset archive from a folder, lists an archive's
// entries and extracts them again. Packing is deterministic and leaves an
// unchanged archive untouched so that rebuilds stay quiet.
#include "kit/internal.hpp"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

void usage() {
    std::cerr << "usage: tolvane-pack DIR OUT\n"
                 "       tolvane-pack --list ARCHIVE\n"
                 "       tolvane-pack --extract ARCHIVE DIR\n";
}

bool readFile(const fs::path& path, std::vector<uint8_t>& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

bool writeFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    out.close();
    return !out.fail();
}

int pack(const fs::path& dir, const fs::path& outPath) {
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) {
        std::cerr << "tolvane-pack: " << dir.string() << " is not a folder\n";
        return 1;
    }
    fs::path tmpPath = outPath;
    tmpPath += ".tmp";
    std::vector<s3d::detail::ArchiveEntry> entries;
    fs::recursive_directory_iterator it(dir, ec), end;
    if (ec) {
        std::cerr << "tolvane-pack: cannot read " << dir.string() << ": " << ec.message() << "\n";
        return 1;
    }
    for (; it != end; it.increment(ec)) {
        if (ec) {
            std::cerr << "tolvane-pack: cannot read " << dir.string() << ": " << ec.message() << "\n";
            return 1;
        }
        if (!it->is_regular_file(ec)) continue;
        // An archive written into the folder it packs must not pack itself.
        if (fs::equivalent(it->path(), outPath, ec) || it->path() == tmpPath) continue;
        s3d::detail::ArchiveEntry e;
        e.path = it->path().lexically_relative(dir).generic_string();
        if (!readFile(it->path(), e.bytes)) {
            std::cerr << "tolvane-pack: cannot read " << it->path().string() << "\n";
            return 1;
        }
        entries.push_back(std::move(e));
    }
    std::sort(entries.begin(), entries.end(),
              [](const auto& a, const auto& b) { return a.path < b.path; });
    const std::vector<uint8_t> archive = s3d::detail::packArchive(entries);

    std::vector<uint8_t> existing;
    if (fs::is_regular_file(outPath, ec) && readFile(outPath, existing) && existing == archive) return 0;

    // Write beside the target, then rename over it: a failed write leaves the old archive.
    const fs::path& tmp = tmpPath;
    if (outPath.has_parent_path()) fs::create_directories(outPath.parent_path(), ec);
    if (!writeFile(tmp, archive)) {
        std::cerr << "tolvane-pack: cannot write " << tmp.string() << "\n";
        fs::remove(tmp, ec);
        return 1;
    }
    fs::rename(tmp, outPath, ec);
    if (ec) {
        std::cerr << "tolvane-pack: cannot write " << outPath.string() << ": " << ec.message() << "\n";
        fs::remove(tmp, ec);
        return 1;
    }
    return 0;
}

// Reads and verifies an archive; prints why on failure.
bool openArchive(const fs::path& path, std::vector<uint8_t>& bytes, std::vector<s3d::detail::ArchiveIndexEntry>& index) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec) || !readFile(path, bytes)) {
        std::cerr << "tolvane-pack: cannot read " << path.string() << "\n";
        return false;
    }
    std::string error;
    if (!s3d::detail::parseArchive(bytes.data(), bytes.size(), index, error)) {
        std::cerr << "tolvane-pack: " << path.string() << " is damaged: " << error << "\n";
        return false;
    }
    return true;
}

int list(const fs::path& archivePath) {
    std::vector<uint8_t> bytes;
    std::vector<s3d::detail::ArchiveIndexEntry> index;
    if (!openArchive(archivePath, bytes, index)) return 1;
    for (const auto& e : index) std::cout << e.size << ' ' << e.path << '\n';
    return std::cout.good() ? 0 : 1;
}

// An entry path may only name a place inside the target folder.
bool safeEntryPath(const std::string& path) {
    if (path.empty() || path.front() == '/' || path.find('\0') != std::string::npos) return false;
    const fs::path p(path);
    if (p.is_absolute() || p.has_root_name() || p.has_root_directory()) return false;
    for (const auto& part : p) {
        if (part == "..") return false;
    }
    return true;
}

int extract(const fs::path& archivePath, const fs::path& dir) {
    std::vector<uint8_t> bytes;
    std::vector<s3d::detail::ArchiveIndexEntry> index;
    if (!openArchive(archivePath, bytes, index)) return 1;
    // Check every path before anything is written.
    for (const auto& e : index) {
        if (!safeEntryPath(e.path)) {
            std::cerr << "tolvane-pack: refusing entry \"" << e.path << "\": it would be written outside "
                      << dir.string() << "\n";
            return 1;
        }
    }
    std::error_code ec;
    fs::create_directories(dir, ec);
    const fs::path root = fs::weakly_canonical(dir, ec);
    if (ec) {
        std::cerr << "tolvane-pack: cannot make " << dir.string() << ": " << ec.message() << "\n";
        return 1;
    }
    for (const auto& e : index) {
        const fs::path target = dir / fs::path(e.path);
        if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
        // A symbolic link already in DIR must not lead the entry elsewhere.
        const fs::path real = fs::weakly_canonical(target, ec);
        const auto rel = real.lexically_relative(root);
        if (ec || rel.empty() || *rel.begin() == "..") {
            std::cerr << "tolvane-pack: refusing entry \"" << e.path << "\": it would be written outside "
                      << dir.string() << "\n";
            return 1;
        }
        std::vector<uint8_t> data(bytes.begin() + std::ptrdiff_t(e.offset),
                                  bytes.begin() + std::ptrdiff_t(e.offset + e.size));
        if (!writeFile(target, data)) {
            std::cerr << "tolvane-pack: cannot write " << target.string() << "\n";
            return 1;
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 2 && args[0] == "--list") return list(args[1]);
    if (args.size() == 3 && args[0] == "--extract") return extract(args[1], args[2]);
    if (args.size() == 2 && args[0].rfind("--", 0) != 0) return pack(args[0], args[1]);
    usage();
    return 2;
}
