// tolvane-pack: builds the asset archive from a folder, lists an archive's
// entries and extracts them again. Packing is deterministic and leaves an
// unchanged archive untouched so that rebuilds stay quiet.
#include "kit/internal.hpp"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

// ---------------------------------------------------------------- extract
//
// Extracting must put every entry inside the target folder whatever the
// archive or the folder already holds: every entry is checked before the
// first byte is written, the walk below the folder never follows a link,
// and every file is made fresh (an existing name is refused, never reused).

constexpr size_t kMaxNamePart = NAME_MAX;    // bytes in one part of a path
constexpr size_t kMaxName = PATH_MAX - 1;    // bytes in a whole entry path

// The entry's name as shown in messages: cut short when very long.
std::string shown(const std::string& path) {
    return path.size() <= 80 ? path : path.substr(0, 60) + "...";
}

// Splits an entry path at "/"; false (with why) when it does not name a file
// inside the target folder, or when it is too long to be made.
bool entryParts(const std::string& path, std::vector<std::string>& parts, std::string& why) {
    parts.clear();
    if (path.empty() || path.front() == '/' || path.find('\0') != std::string::npos) {
        why = "it would be written outside the folder";
        return false;
    }
    size_t from = 0;
    for (;;) {
        const size_t slash = path.find('/', from);
        parts.push_back(path.substr(from, slash == std::string::npos ? std::string::npos : slash - from));
        if (slash == std::string::npos) break;
        from = slash + 1;
    }
    for (const auto& part : parts) {
        if (part == "..") { why = "it would be written outside the folder"; return false; }
    }
    for (const auto& part : parts) {
        if (part.empty() || part == ".") { why = "its path has an empty or \".\" part"; return false; }
    }
    bool partTooLong = false;
    for (const auto& part : parts) partTooLong = partTooLong || part.size() > kMaxNamePart;
    if (partTooLong || path.size() > kMaxName) {
        why = "its name is too long (at most " + std::to_string(kMaxNamePart) + " bytes between slashes and " +
              std::to_string(kMaxName) + " in all)";
        return false;
    }
    return true;
}

// A descriptor that closes itself.
struct Fd {
    int fd = -1;
    explicit Fd(int f = -1) : fd(f) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    Fd(Fd&& o) noexcept : fd(o.fd) { o.fd = -1; }
    Fd& operator=(Fd&& o) noexcept { std::swap(fd, o.fd); return *this; }
    ~Fd() { if (fd >= 0) ::close(fd); }
};

// Opens the folder `name` in `parent` without following a link.
Fd openFolderAt(int parent, const std::string& name) {
    return Fd(::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

// Checks that `parts` can be made below the folder `root` (-1: not there
// yet): each folder on the way is missing or a real folder, and the file
// itself does not exist as anything.
bool checkAgainstDisk(int root, const std::vector<std::string>& parts, std::string& why) {
    if (root < 0) return true;
    Fd owned;
    int at = root;
    std::string sofar;
    for (size_t i = 0; i < parts.size(); ++i) {
        sofar += (i ? "/" : "") + parts[i];
        struct stat st {};
        if (::fstatat(at, parts[i].c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT) return true;   // nothing below it yet
            why = "cannot look at \"" + shown(sofar) + "\": " + std::strerror(errno);
            return false;
        }
        const bool last = i + 1 == parts.size();
        if (last) {
            why = "\"" + shown(sofar) + "\" already exists";
            return false;
        }
        if (S_ISLNK(st.st_mode)) { why = "\"" + shown(sofar) + "\" is a symbolic link"; return false; }
        if (!S_ISDIR(st.st_mode)) { why = "\"" + shown(sofar) + "\" is not a folder"; return false; }
        owned = openFolderAt(at, parts[i]);
        if (owned.fd < 0) {
            why = "cannot open \"" + shown(sofar) + "\": " + std::strerror(errno);
            return false;
        }
        at = owned.fd;
    }
    return true;
}

// What one extraction made, so that a failure part way can take it back.
struct Made {
    std::vector<std::vector<std::string>> files;     // entry parts
    std::vector<std::vector<std::string>> folders;   // folder parts, parents first
};

// Removes what was made, files first, then the folders deepest first; the
// walk again follows no link.
void takeBack(int root, const Made& made) {
    auto remove = [root](const std::vector<std::string>& parts, int flags) {
        Fd owned;
        int at = root;
        for (size_t i = 0; i + 1 < parts.size(); ++i) {
            owned = openFolderAt(at, parts[i]);
            if (owned.fd < 0) return;
            at = owned.fd;
        }
        ::unlinkat(at, parts.back().c_str(), flags);
    };
    for (const auto& f : made.files) remove(f, 0);
    for (auto it = made.folders.rbegin(); it != made.folders.rend(); ++it) remove(*it, AT_REMOVEDIR);
}

// Makes the file `parts` below `root` with `data`, making the folders on the
// way; records what it made. False (with why) on any failure.
bool writeEntry(int root, const std::vector<std::string>& parts, const uint8_t* data, size_t size, Made& made,
                std::string& why) {
    Fd owned;
    int at = root;
    std::vector<std::string> sofar;
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        sofar.push_back(parts[i]);
        if (::mkdirat(at, parts[i].c_str(), 0777) == 0) made.folders.push_back(sofar);
        else if (errno != EEXIST) { why = std::string("cannot make a folder: ") + std::strerror(errno); return false; }
        owned = openFolderAt(at, parts[i]);
        if (owned.fd < 0) { why = std::string("cannot enter a folder: ") + std::strerror(errno); return false; }
        at = owned.fd;
    }
    Fd file(::openat(at, parts.back().c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (file.fd < 0) { why = std::strerror(errno); return false; }
    made.files.push_back(parts);
    if (!s3d::detail::writeAll(file.fd, data, size)) { why = std::strerror(errno); return false; }
    const int fd = file.fd;
    file.fd = -1;
    if (::close(fd) != 0) { why = std::strerror(errno); return false; }
    return true;
}

int extract(const fs::path& archivePath, const fs::path& dir) {
    std::vector<uint8_t> bytes;
    std::vector<s3d::detail::ArchiveIndexEntry> index;
    if (!openArchive(archivePath, bytes, index)) return 1;
    auto refuse = [&](const std::string& path, const std::string& why) {
        std::cerr << "tolvane-pack: refusing entry \"" << shown(path) << "\" in " << dir.string() << ": " << why
                  << "\n";
        return 1;
    };

    // Every entry is checked, against the others and against what the folder
    // holds, before anything is written.
    std::vector<std::vector<std::string>> parts(index.size());
    std::set<std::string> folders;
    std::string why;
    for (size_t i = 0; i < index.size(); ++i) {
        if (!entryParts(index[i].path, parts[i], why)) return refuse(index[i].path, why);
        std::string prefix;
        for (size_t k = 0; k + 1 < parts[i].size(); ++k) {
            prefix += (k ? "/" : "") + parts[i][k];
            folders.insert(prefix);
        }
    }
    for (const auto& e : index) {
        if (folders.count(e.path)) return refuse(e.path, "another entry needs it as a folder");
    }
    Fd root(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (root.fd < 0 && errno != ENOENT) {
        std::cerr << "tolvane-pack: cannot open " << dir.string() << ": " << std::strerror(errno) << "\n";
        return 1;
    }
    for (size_t i = 0; i < index.size(); ++i) {
        if (!checkAgainstDisk(root.fd, parts[i], why)) return refuse(index[i].path, why);
    }

    if (root.fd < 0) {
        std::error_code ec;
        fs::create_directories(dir, ec);
        root = Fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (root.fd < 0) {
            std::cerr << "tolvane-pack: cannot make " << dir.string() << ": "
                      << (ec ? ec.message() : std::string(std::strerror(errno))) << "\n";
            return 1;
        }
    }
    Made made;
    for (size_t i = 0; i < index.size(); ++i) {
        const auto& e = index[i];
        if (!writeEntry(root.fd, parts[i], bytes.data() + e.offset, e.size, made, why)) {
            std::cerr << "tolvane-pack: cannot write \"" << shown(e.path) << "\" in " << dir.string() << ": " << why
                      << "\n";
            takeBack(root.fd, made);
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
