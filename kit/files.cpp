// Files for the kit: the "S3AF" asset archive (packing, verifying, the copy
// embedded in the program, verified once and read in place), readers for
// its entries and their text, and plain binary files on disk for the save
// file. A damaged archive is simply not open; nothing here reads outside
// the bytes it was given.
#include "kit/internal.hpp"
#include "kit/s3d.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

#include <zlib.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Bounds of the archive that the build links into the program. Weak, so that
// programs and tests without it still link and see the resource missing.
extern "C" const unsigned char tolvane_archive_begin[] __attribute__((weak));
extern "C" const unsigned char tolvane_archive_end[] __attribute__((weak));

namespace s3d {

namespace {

constexpr char kMagic[4] = {'S', '3', 'A', 'F'};
constexpr uint32_t kVersion = 1;
constexpr size_t kHeaderSize = 12;        // magic, version, entry count
constexpr size_t kEntryFixedSize = 20;    // path length, offset, size
constexpr size_t kChecksumSize = 4;

// CRC-32 (the zlib polynomial) of n bytes, by zlib.
uint32_t checksum(const uint8_t* data, size_t n) {
    return uint32_t(crc32_z(crc32_z(0, nullptr, 0), data, n));
}

// Writes v as `bytes` little-endian bytes at p and moves p past them.
void putLE(uint8_t*& p, uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) *p++ = uint8_t(v >> (8 * i));
}

uint64_t getLE(const uint8_t* p, int bytes) {
    uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v |= uint64_t(p[i]) << (8 * i);
    return v;
}

// Whole file into memory; nullptr when it cannot be read.
std::shared_ptr<std::vector<uint8_t>> readWholeFile(const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return nullptr;
    std::ifstream in(path, std::ios::binary);
    if (!in) return nullptr;
    auto bytes = std::make_shared<std::vector<uint8_t>>();
    char buffer[1 << 16];
    while (in) {
        in.read(buffer, sizeof buffer);
        bytes->insert(bytes->end(), buffer, buffer + in.gcount());
    }
    if (in.bad()) return nullptr;
    return bytes;
}

struct EmbeddedState {
    std::mutex mutex;
    bool overridden = false;                               // setEmbeddedArchive was called
    std::shared_ptr<const std::vector<uint8_t>> override;  // its bytes (nullptr: missing)
    bool checked = false;                                  // the current bytes were verified
    std::shared_ptr<const FileArchive::Index> index;       // their index (nullptr: missing or damaged)
};

EmbeddedState& embeddedState() {
    static EmbeddedState state;
    return state;
}

}  // namespace

// ---------------------------------------------------------------- archive format

namespace detail {

std::vector<uint8_t> packArchive(const std::vector<ArchiveEntry>& entries) {
    size_t tableEnd = kHeaderSize;
    for (const auto& e : entries) tableEnd += kEntryFixedSize + e.path.size();
    size_t total = tableEnd + kChecksumSize;
    for (const auto& e : entries) total += e.bytes.size();

    // Sized once and filled in place.
    std::vector<uint8_t> out(total);
    uint8_t* p = out.data();
    auto put = [&p](const void* src, size_t n) {
        if (n > 0) std::memcpy(p, src, n);
        p += n;
    };
    put(kMagic, 4);
    putLE(p, kVersion, 4);
    putLE(p, entries.size(), 4);
    uint64_t offset = tableEnd;  // offsets count from the archive's first byte
    for (const auto& e : entries) {
        putLE(p, e.path.size(), 4);
        put(e.path.data(), e.path.size());
        putLE(p, offset, 8);
        putLE(p, e.bytes.size(), 8);
        offset += e.bytes.size();
    }
    for (const auto& e : entries) put(e.bytes.data(), e.bytes.size());
    const uint32_t crc = checksum(out.data(), total - kChecksumSize);
    putLE(p, crc, 4);
    return out;
}

bool parseArchive(const uint8_t* data, size_t size, std::vector<ArchiveIndexEntry>& out, std::string& error) {
    out.clear();
    auto fail = [&](std::string why) {
        out.clear();
        error = std::move(why);
        return false;
    };
    if (data == nullptr || size < kHeaderSize + kChecksumSize) return fail("too short for an archive");
    if (std::memcmp(data, kMagic, 4) != 0) return fail("not an archive (bad magic)");
    const uint32_t version = uint32_t(getLE(data + 4, 4));
    if (version != kVersion) return fail("unknown archive version " + std::to_string(version));
    const size_t dataEnd = size - kChecksumSize;  // entry data must end before the checksum
    const uint32_t stored = uint32_t(getLE(data + dataEnd, 4));
    if (checksum(data, dataEnd) != stored) return fail("checksum mismatch");

    const uint64_t count = getLE(data + 8, 4);
    // Every entry needs at least its fixed part; this also bounds the reservation.
    if (count > (dataEnd - kHeaderSize) / kEntryFixedSize) return fail("entry count larger than the archive");
    out.reserve(size_t(count));
    std::unordered_set<std::string> seen;
    size_t pos = kHeaderSize;
    for (uint64_t i = 0; i < count; ++i) {
        if (dataEnd - pos < 4) return fail("entry table cut short");
        const uint64_t pathLen = getLE(data + pos, 4);
        pos += 4;
        if (pathLen > dataEnd - pos || dataEnd - pos - pathLen < 16) return fail("entry table cut short");
        std::string path(reinterpret_cast<const char*>(data + pos), size_t(pathLen));
        pos += size_t(pathLen);
        const uint64_t offset = getLE(data + pos, 8);
        const uint64_t length = getLE(data + pos + 8, 8);
        pos += 16;
        if (path.empty()) return fail("entry with an empty path");
        if (offset > dataEnd || length > dataEnd - offset) return fail("entry \"" + path + "\" lies outside the archive");
        if (!seen.insert(path).second) return fail("duplicate entry \"" + path + "\"");
        out.push_back(ArchiveIndexEntry{std::move(path), size_t(offset), size_t(length)});
    }
    // Data may not overlap the table that describes it.
    for (const auto& e : out) {
        if (e.size > 0 && e.offset < pos) return fail("entry \"" + e.path + "\" overlaps the entry table");
    }
    error.clear();
    return true;
}

void setEmbeddedArchive(std::shared_ptr<const std::vector<uint8_t>> bytes) {
    auto& s = embeddedState();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.overridden = true;
    s.override = std::move(bytes);
    s.checked = false;
    s.index.reset();
}

void restoreEmbeddedArchive() {
    auto& s = embeddedState();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.overridden = false;
    s.override.reset();
    s.checked = false;
    s.index.reset();
}

}  // namespace detail

// ---------------------------------------------------------------- archive

// A verified archive: its entry table and the bytes the entries lie in.
// Never changed once made, so every handle and reader may share it.
struct FileArchive::Index {
    struct Entry { String path; size_t offset = 0; size_t size = 0; };
    std::shared_ptr<const std::vector<uint8_t>> owned;  // the bytes, unless they are the linked ones
    const uint8_t* data = nullptr;                      // first byte of the archive
    std::vector<Entry> entries;                         // in archive order
    std::unordered_map<String, size_t> byPath;          // entry number by path (the first of equal ones)
};

namespace {

// Verifies size bytes at data (kept alive by owned, if given); nullptr when damaged.
std::shared_ptr<const FileArchive::Index> makeIndex(std::shared_ptr<const std::vector<uint8_t>> owned,
                                                    const uint8_t* data, size_t size) {
    std::vector<detail::ArchiveIndexEntry> parsed;
    std::string error;
    if (!detail::parseArchive(data, size, parsed, error)) return nullptr;
    auto index = std::make_shared<FileArchive::Index>();
    index->owned = std::move(owned);
    index->data = data;
    index->entries.reserve(parsed.size());
    index->byPath.reserve(parsed.size());
    for (auto& e : parsed) {
        String path = fromUtf8(e.path);
        index->byPath.emplace(path, index->entries.size());
        index->entries.push_back(FileArchive::Index::Entry{std::move(path), e.offset, e.size});
    }
    return index;
}

// The index of what "/1010" opens, verified once for the current bytes.
// The linked archive is read where it lies in the program.
std::shared_ptr<const FileArchive::Index> embeddedIndex() {
    auto& s = embeddedState();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!s.checked) {
        s.checked = true;
        if (s.overridden) {
            if (s.override) s.index = makeIndex(s.override, s.override->data(), s.override->size());
        } else {
            const unsigned char* begin = tolvane_archive_begin;
            const unsigned char* end = tolvane_archive_end;
            if (begin != nullptr && end != nullptr && end > begin) s.index = makeIndex(nullptr, begin, size_t(end - begin));
        }
    }
    return s.index;
}

}  // namespace

ArchivedFileReader::ArchivedFileReader(String path, std::shared_ptr<const std::vector<uint8_t>> bytes)
    : path_(std::move(path)) {
    if (!bytes) return;
    data_ = bytes->data();
    size_ = bytes->size();
    owner_ = std::move(bytes);
}

ArchivedFileReader::ArchivedFileReader(String path, std::shared_ptr<const void> owner, const uint8_t* data, size_t size)
    : path_(std::move(path)), owner_(std::move(owner)), data_(owner_ ? data : nullptr), size_(owner_ ? size : 0) {}

FileArchive::FileArchive(const String& path) {
    if (path == u"/1010") {
        index_ = embeddedIndex();
        return;
    }
    auto bytes = readWholeFile(toUtf8(path));
    if (!bytes) return;
    const uint8_t* data = bytes->data();
    const size_t size = bytes->size();
    index_ = makeIndex(std::move(bytes), data, size);
}

bool FileArchive::contains(const String& path) const {
    return index_ && index_->byPath.count(path) > 0;
}

ArchivedFileReader FileArchive::load(const String& path) const {
    // A missing file gives a reader that is not open but keeps its path, so
    // that what is made from it can still be named (in the sound log, say).
    if (!index_) return ArchivedFileReader(path, nullptr);
    const auto found = index_->byPath.find(path);
    if (found == index_->byPath.end()) return ArchivedFileReader(path, nullptr);
    const Index::Entry& e = index_->entries[found->second];
    return ArchivedFileReader(e.path, index_, index_->data + e.offset, e.size);
}

std::vector<String> FileArchive::paths() const {
    std::vector<String> out;
    if (!index_) return out;
    out.reserve(index_->entries.size());
    for (const auto& e : index_->entries) out.push_back(e.path);
    return out;
}

// ---------------------------------------------------------------- text

TextReader::TextReader(const ArchivedFileReader& reader) {
    if (!reader.isOpen()) return;
    const uint8_t* p = reader.data();
    const size_t n = reader.size();
    const bool le = n >= 2 && p[0] == 0xFF && p[1] == 0xFE;
    const bool be = n >= 2 && p[0] == 0xFE && p[1] == 0xFF;
    if (le || be) {
        text_.reserve(n / 2);
        size_t i = 2;
        for (; i + 1 < n; i += 2) {
            const char16_t u = le ? char16_t(p[i] | (p[i + 1] << 8)) : char16_t((p[i] << 8) | p[i + 1]);
            if (u != u'\r') text_.push_back(u);
        }
        if (i < n) text_.push_back(u'\uFFFD');  // odd byte left over
    } else {
        size_t skip = (n >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF) ? 3 : 0;
        String decoded = fromUtf8(std::string_view(reinterpret_cast<const char*>(p) + skip, n - skip));
        text_.reserve(decoded.size());
        for (char16_t u : decoded)
            if (u != u'\r') text_.push_back(u);
    }
    open_ = true;
}

bool TextReader::readLine(String& line) {
    if (!open_ || pos_ >= text_.size()) return false;
    const size_t nl = text_.find(u'\n', pos_);
    if (nl == String::npos) {
        line = text_.substr(pos_);
        pos_ = text_.size();
    } else {
        line = text_.substr(pos_, nl - pos_);
        pos_ = nl + 1;
    }
    return true;
}

String TextReader::readAll() {
    if (!open_ || pos_ >= text_.size()) return String();
    String rest = text_.substr(pos_);
    pos_ = text_.size();
    return rest;
}

// ---------------------------------------------------------------- plain files

BinaryReader::BinaryReader(const String& path) {
    // Only a regular file is read; anything else (a folder, a link, a FIFO,
    // a device) counts as missing. No-follow and non-blocking, so that a
    // link is never followed and a FIFO cannot hold the open.
    const int fd = ::open(toUtf8(path).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return;
    }
    file_ = ::fdopen(fd, "rb");
    if (!file_) ::close(fd);
}

BinaryReader::~BinaryReader() { close(); }

size_t BinaryReader::read(void* dst, size_t n) {
    if (!file_ || n == 0 || dst == nullptr) return 0;
    return std::fread(dst, 1, n, static_cast<std::FILE*>(file_));
}

void BinaryReader::close() {
    if (file_) std::fclose(static_cast<std::FILE*>(file_));
    file_ = nullptr;
}

BinaryWriter::BinaryWriter(const String& path, int mode) {
    const std::filesystem::path p(toUtf8(path));
    std::error_code ec;
    if (mode == 0 && p.has_parent_path()) std::filesystem::create_directories(p.parent_path(), ec);
    // Mode 0 starts the file empty; any other mode appends to what is there.
    file_ = std::fopen(p.c_str(), mode == 0 ? "wb" : "ab");
}

BinaryWriter::~BinaryWriter() { close(); }

size_t BinaryWriter::write(const void* src, size_t n) {
    if (!file_ || n == 0 || src == nullptr) return 0;
    const size_t written = std::fwrite(src, 1, n, static_cast<std::FILE*>(file_));
    if (written != n) failed_ = true;
    return written;
}

bool BinaryWriter::close() {
    if (!file_) return false;
    auto* f = static_cast<std::FILE*>(file_);
    file_ = nullptr;
    bool ok = !failed_;
    if (std::fflush(f) != 0) ok = false;
    if (::fsync(::fileno(f)) != 0) ok = false;  // a full disk shows here at the latest
    if (std::fclose(f) != 0) ok = false;
    failed_ = false;
    return ok;
}

bool pathExists(const String& path) {
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::path(toUtf8(path)), ec);
}

namespace detail {

bool writeAll(int fd, const uint8_t* p, size_t n) {
    while (n > 0) {
        const ssize_t k = ::write(fd, p, n);
        if (k < 0 && errno == EINTR) continue;
        if (k <= 0) return false;
        p += k;
        n -= size_t(k);
    }
    return true;
}

}  // namespace detail

namespace {

// The bytes written to fd, synced to the disk; closes fd.
bool writeSyncClose(int fd, const uint8_t* p, size_t n) {
    bool ok = detail::writeAll(fd, p, n);
    if (::fsync(fd) != 0) ok = false;
    if (::close(fd) != 0) ok = false;
    return ok;
}

// The folder that holds `target`.
std::filesystem::path folderOf(const std::filesystem::path& target) {
    return target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
}

// Syncs `folder`, so that a name just made or renamed in it is on the disk.
void syncFolder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

}  // namespace

bool replaceFile(const String& from, const String& to) {
    const std::filesystem::path target(toUtf8(to));
    if (std::rename(toUtf8(from).c_str(), target.c_str()) != 0) return false;
    syncFolder(folderOf(target));  // makes the rename itself durable
    return true;
}

bool removeFile(const String& path) {
    return std::remove(toUtf8(path).c_str()) == 0;
}

bool writeWholeFile(const String& path, const void* data, size_t n) {
    const std::filesystem::path target(toUtf8(path));
    const std::filesystem::path folder = folderOf(target);
    const std::string temp = target.string() + ".tmp";
    const auto* bytes = static_cast<const uint8_t*>(data);
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);

    // The file as it is: missing, or a regular file this user may write.
    // Anything else is left alone and nothing is written.
    int existing = ::open(target.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    struct stat st {};
    if (existing >= 0) {
        if (::fstat(existing, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(existing);
            return false;
        }
    } else if (errno != ENOENT) {
        return false;
    } else if (::lstat(target.c_str(), &st) == 0) {
        return false;  // a dangling link: not a file of ours
    }

    // A temporary of an earlier run goes first, whatever it is: unlinking
    // never follows a link, and a folder is removed only when empty.
    struct stat old {};
    if (::lstat(temp.c_str(), &old) == 0) {
        if (S_ISDIR(old.st_mode)) ::rmdir(temp.c_str());
        else ::unlink(temp.c_str());
    }

    // The normal road: a fresh temporary beside the file (never an existing
    // one, never through a link), synced, then renamed over the file.
    const mode_t mode = existing >= 0 ? (st.st_mode & 07777) : 0666;  // a new file gets 0666 less the umask
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd >= 0) {
        bool ok = existing < 0 || ::fchmod(fd, mode) == 0;  // the umask may have narrowed it
        ok = writeSyncClose(fd, bytes, n) && ok;
        if (ok) ok = std::rename(temp.c_str(), target.c_str()) == 0;
        if (!ok) ::unlink(temp.c_str());
        if (existing >= 0) ::close(existing);
        if (ok) syncFolder(folder);
        return ok;
    }

    // No temporary may be made here (a read-only folder, a folder in its
    // place): the file is written in place, as long as it may be. A full
    // disk is no reason to: emptying the file first could lose it.
    const bool refused = errno == EACCES || errno == EPERM || errno == EEXIST || errno == EISDIR;
    if (!refused) {
        if (existing >= 0) ::close(existing);
        return false;
    }
    if (existing < 0) existing = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (existing < 0) return false;
    if (::ftruncate(existing, 0) != 0) {
        ::close(existing);
        return false;
    }
    return writeSyncClose(existing, bytes, n);
}

}  // namespace s3d
