// Damaged archives, many at once: a small archive made with the project's
// packer is mutated tens of thousands of times from a fixed seed (bit
// flips, changed bytes, overwritten length and offset fields, cuts and
// additions), with the checksum made right again for half of them so that
// the entry table itself is tested. Each one, opened from a file as the
// game opens an archive, must be refused or read wholly within its bytes.
#include "kit/internal.hpp"
#include "kit/s3d.hpp"
#include "tests/support/Fixtures.hpp"

#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <random>
#include <string>
#include <vector>

namespace {

std::vector<uint8_t> bytesOf(std::string_view s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// The archive every mutation starts from: a few entries of different sizes,
// one empty, one with a non-ASCII path, small enough that most changes land
// in the entry table.
std::vector<uint8_t> sampleArchive() {
    return s3d::detail::packArchive({
        {"GerAssets/Tips/0.txt", bytesOf("Zeile eins\nZeile zwei\n")},
        {"GerAssets/leer.bin", {}},
        {"GerAssets/Größe.txt", bytesOf("\xEF\xBB\xBF„Tür“\r\n")},
        {"x", bytesOf("\xFF\xFE" "a\0b\0")},
        {"GerAssets/daten.bin", std::vector<uint8_t>(40, 0xA5)},
    });
}

// Makes the last four bytes the CRC-32 of the rest, as the packer writes it.
void fixChecksum(std::vector<uint8_t>& a) {
    if (a.size() < 4) return;
    const uint32_t c = uint32_t(crc32_z(crc32_z(0, nullptr, 0), a.data(), a.size() - 4));
    for (int i = 0; i < 4; ++i) a[a.size() - 4 + size_t(i)] = uint8_t(c >> (8 * i));
}

// One random change of `a`, drawn from `rng`.
void mutate(std::vector<uint8_t>& a, std::mt19937_64& rng) {
    auto below = [&rng](size_t n) { return size_t(rng() % n); };
    switch (below(6)) {
    case 0: {   // one to four flipped bits
        const size_t flips = 1 + below(4);
        for (size_t i = 0; i < flips && !a.empty(); ++i) a[below(a.size())] ^= uint8_t(1u << below(8));
        break;
    }
    case 1: {   // a few bytes set to any value
        const size_t n = 1 + below(3);
        for (size_t i = 0; i < n && !a.empty(); ++i) a[below(a.size())] = uint8_t(rng());
        break;
    }
    case 2: {   // a little-endian 4- or 8-byte field overwritten with a telling value
        const int width = below(2) ? 4 : 8;
        if (a.size() < size_t(width)) break;
        const uint64_t values[] = {0, 1, 2, 0x7F, 0xFF, 0xFFFF, 0x7FFFFFFF, 0xFFFFFFFF, 0x80000000,
                                   a.size(), a.size() - 1, a.size() + 1, a.size() - 4, ~uint64_t(0),
                                   uint64_t(1) << 63, uint64_t(1) << 32, rng() % (a.size() + 64)};
        const uint64_t v = values[below(std::size(values))];
        const size_t at = below(a.size() - size_t(width) + 1);
        for (int i = 0; i < width; ++i) a[at + size_t(i)] = uint8_t(v >> (8 * i));
        break;
    }
    case 3:   // cut short anywhere, down to nothing
        a.resize(below(a.size() + 1));
        break;
    case 4: {   // a piece cut out of the middle
        if (a.empty()) break;
        const size_t from = below(a.size()), n = 1 + below(std::min<size_t>(16, a.size() - from));
        a.erase(a.begin() + std::ptrdiff_t(from), a.begin() + std::ptrdiff_t(from + n));
        break;
    }
    default: {   // bytes added at any place
        const size_t at = below(a.size() + 1), n = 1 + below(16);
        std::vector<uint8_t> extra(n);
        for (auto& b : extra) b = uint8_t(rng());
        a.insert(a.begin() + std::ptrdiff_t(at), extra.begin(), extra.end());
        break;
    }
    }
}

// A new file each time: emptying the old one would make the file system
// flush it to disk on every write.
void writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::remove(path.c_str());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Opens `bytes` from the file at `path` and reads every entry whole; adds a
// failure when an opened archive gives an entry that does not lie within
// the bytes. True when the archive opened.
bool openAndReadAll(const std::string& path, const std::vector<uint8_t>& bytes, size_t& entriesRead) {
    writeFile(path, bytes);
    const s3d::FileArchive archive(s3d::fromUtf8(path));
    const std::vector<s3d::String> paths = archive.paths();
    if (!archive.isOpen()) {
        EXPECT_TRUE(paths.empty());
        EXPECT_FALSE(archive.load(u"GerAssets/Tips/0.txt").isOpen());
        return false;
    }
    size_t total = 0;
    for (const s3d::String& p : paths) {
        const s3d::ArchivedFileReader r = archive.load(p);
        EXPECT_TRUE(r.isOpen()) << s3d::toUtf8(p);
        EXPECT_TRUE(archive.contains(p));
        if (!r.isOpen()) continue;
        EXPECT_LE(r.size(), bytes.size()) << s3d::toUtf8(p);
        total += r.size();
        // Every byte is read (under AddressSanitizer an overread stops here),
        // and the entry is a run of the archive's own bytes.
        if (r.size() > 0) {
            const std::vector<uint8_t> content(r.data(), r.data() + r.size());
            EXPECT_NE(std::search(bytes.begin(), bytes.end(), content.begin(), content.end()), bytes.end())
                << s3d::toUtf8(p);
        }
        s3d::TextReader(r).readAll();
        ++entriesRead;
    }
    EXPECT_LE(total, bytes.size());
    return true;
}

TEST(ArchiveDamage, EveryMutationIsRefusedOrReadWithinItsBytes) {
    const std::string path = fixtures::scratchDir("archive-damage") + "/damaged.s3a";
    const std::vector<uint8_t> original = sampleArchive();
    size_t entriesRead = 0;
    ASSERT_TRUE(openAndReadAll(path, original, entriesRead));
    ASSERT_EQ(entriesRead, 5u);

    constexpr int kMutations = 40000;
    std::mt19937_64 rng(20161225);
    int opened[2] = {0, 0}, tried[2] = {0, 0};   // by whether the checksum was made right
    for (int i = 0; i < kMutations; ++i) {
        std::vector<uint8_t> bytes = original;
        const size_t changes = 1 + size_t(rng() % 3);
        for (size_t k = 0; k < changes; ++k) mutate(bytes, rng);
        const int fixed = (i % 2 == 0) ? 1 : 0;
        if (fixed) fixChecksum(bytes);
        ++tried[fixed];
        if (openAndReadAll(path, bytes, entriesRead)) ++opened[fixed];
        if (::testing::Test::HasFailure()) {
            ADD_FAILURE() << "mutation " << i << " (" << bytes.size() << " bytes)";
            return;
        }
    }
    // The checksum refuses nearly every unfixed change; with it fixed, the
    // table checks are reached and both refuse and accept some.
    EXPECT_LT(opened[0], tried[0] / 100);
    EXPECT_GT(opened[1], tried[1] / 20);
    EXPECT_LT(opened[1], tried[1] * 19 / 20);
    std::cout << "opened " << opened[1] << " of " << tried[1] << " with the checksum fixed, " << opened[0] << " of "
              << tried[0] << " without; " << entriesRead << " entries read\n";
}

}  // namespace
