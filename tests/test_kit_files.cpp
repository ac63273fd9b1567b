// Tests of the kit's files: the archive format and its damage checks, the
// embedded archive, the text reader's encodings and line rules, UTF-8
// conversion, and plain binary files for the save file.
#include "kit/internal.hpp"
#include "kit/s3d.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using s3d::String;

namespace {

// A literal passed here ends at its first zero byte, so input that contains zeros has to be given
// as a list of byte values instead.
std::vector<uint8_t> bytesOf(std::string_view s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// The three entries cover a plain text, a file of no bytes, and a path and content outside ASCII.
// They are not in alphabetical order of content or size, only in the order the archive has to
// keep.
std::vector<s3d::detail::ArchiveEntry> sampleEntries() {
    return {
        {"GerAssets/a.txt", bytesOf("Hallo\n")},
        {"GerAssets/empty.bin", {}},
        {"GerAssets/Größe.txt", bytesOf("„Tür“")},
    };
}

// A fresh folder under the build tree for one test.
fs::path scratchDir(const std::string& name) {
    // The test name keeps tests apart and the process id keeps test programs running side by side
    // apart.
    fs::path dir = fs::path(TOLVANE_BUILD_DIR) / "test-scratch" / ("files-" + name + "-" + std::to_string(getpid()));
    // Process ids are reused, so a folder left by an earlier run is emptied before use.
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// The parent folder must exist already, because an ofstream creates files but no folders.
void writeBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Drops the index and reports only the verdict. The reason is handed over on success as well.
bool parses(const std::vector<uint8_t>& bytes, std::string* why = nullptr) {
    std::vector<s3d::detail::ArchiveIndexEntry> index;
    std::string error;
    const bool ok = s3d::detail::parseArchive(bytes.data(), bytes.size(), index, error);
    if (why) *why = error;
    return ok;
}

// Overwrites a little-endian field and makes the checksum right again, so
// that only the table check can catch it.
void patchField(std::vector<uint8_t>& a, size_t at, uint64_t value, int bytes) {
    // The lowest byte goes first: the value 34 in four bytes becomes 34, 0, 0, 0. The field must
    // lie inside the buffer, as nothing here checks it.
    for (int i = 0; i < bytes; ++i) a[at + size_t(i)] = uint8_t(value >> (8 * i));
    uint32_t c = 0xFFFFFFFFu;
    // This is the bitwise CRC-32 over everything but the last four bytes, which hold the checksum
    // itself. The bound is written as a sum because size() - 4 would wrap around for a shorter
    // buffer.
    for (size_t i = 0; i + 4 < a.size(); ++i) {
        c ^= a[i];
        for (int k = 0; k < 8; ++k) c = (c & 1) ? (0xEDB88320u ^ (c >> 1)) : (c >> 1);
    }
    c ^= 0xFFFFFFFFu;
    for (int i = 0; i < 4; ++i) a[a.size() - 4 + size_t(i)] = uint8_t(c >> (8 * i));
}

// Put on the stack of a test that swaps the embedded archive. The destructor also runs when an
// ASSERT leaves the test early, so the swap cannot reach later tests.
struct EmbeddedGuard {
    ~EmbeddedGuard() { s3d::detail::restoreEmbeddedArchive(); }
};

}  // namespace

// ---------------------------------------------------------------- archive

TEST(Archive, RoundTripThroughDiskKeepsPathsOrderAndBytes) {
    const auto entries = sampleEntries();
    const fs::path file = scratchDir("roundtrip") / "test.s3a";
    writeBytes(file, s3d::detail::packArchive(entries));

    s3d::FileArchive archive(s3d::fromUtf8(file.string()));
    ASSERT_TRUE(archive.isOpen());
    const auto paths = archive.paths();
    ASSERT_EQ(paths.size(), entries.size());
    // Comparing by index checks the order of the entries as well as their content. The empty file
    // must open too, with a size of zero.
    for (size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(s3d::toUtf8(paths[i]), entries[i].path);
        auto reader = archive.load(paths[i]);
        ASSERT_TRUE(reader.isOpen()) << entries[i].path;
        EXPECT_EQ(reader.path(), paths[i]);
        EXPECT_EQ(std::vector<uint8_t>(reader.data(), reader.data() + reader.size()), entries[i].bytes);
    }
    EXPECT_TRUE(archive.contains(u"GerAssets/Größe.txt"));
    EXPECT_FALSE(archive.contains(u"GerAssets/A.txt"));  // exact, case-sensitive
    EXPECT_FALSE(archive.load(u"GerAssets/missing.png").isOpen());
}

TEST(Archive, EmptyArchiveIsOpenAndHoldsNothing) {
    const auto bytes = s3d::detail::packArchive({});
    std::string why;
    EXPECT_TRUE(parses(bytes, &why)) << why;
    EXPECT_EQ(bytes.size(), 16u);  // magic, version, count, checksum
}

TEST(Archive, LayoutIsLittleEndianWithAbsoluteOffsets) {
    const auto a = s3d::detail::packArchive({{"ab", bytesOf("xyz")}});
    // "S3AF" 1 1 | 2 "ab" offset size | "xyz" | crc
    ASSERT_EQ(a.size(), 12u + 4 + 2 + 16 + 3 + 4);
    EXPECT_EQ(std::string(a.begin(), a.begin() + 4), "S3AF");
    EXPECT_EQ(a[4], 1);
    EXPECT_EQ(a[8], 1);
    EXPECT_EQ(a[12], 2);
    // 12 + 4 + 2 + 16 = 34, counted from the start of the archive and not from the end of the
    // table. The value fits in one byte, so finding it in the first byte of the field shows the
    // byte order.
    EXPECT_EQ(a[18], 34);  // data begins right after the table
    EXPECT_EQ(a[26], 3);
    EXPECT_EQ(std::string(a.begin() + 34, a.begin() + 37), "xyz");
}

TEST(Archive, EveryTruncationIsRejected) {
    const auto whole = s3d::detail::packArchive(sampleEntries());
    // Runs from an empty buffer to one that lacks just the last byte, so cuts fall in the header,
    // the table, the data and the checksum.
    for (size_t n = 0; n < whole.size(); ++n) {
        std::vector<uint8_t> cut(whole.begin(), whole.begin() + std::ptrdiff_t(n));
        EXPECT_FALSE(parses(cut)) << "cut at " << n;
        // Also through the public class, from an exact-size heap buffer.
        auto heap = std::make_shared<const std::vector<uint8_t>>(cut);
        // Inside the loop, so the embedded archive is restored after each cut.
        EmbeddedGuard guard;
        s3d::detail::setEmbeddedArchive(heap);
        EXPECT_FALSE(s3d::FileArchive(u"/1010").isOpen()) << "cut at " << n;
    }
}

TEST(Archive, DamageIsRejectedWithAReason) {
    // The whole is 64 bytes: 12 of header, two table entries of 21, data of "a" at 54 to 57, data
    // of "b" at 58 and 59, and the checksum from 60.
    const auto good = s3d::detail::packArchive({{"a", bytesOf("1234")}, {"b", bytesOf("56")}});
    ASSERT_TRUE(parses(good));
    // Table of the first entry: path length at 12, path at 16, offset at 17, size at 25.
    struct Case { const char* name = ""; std::vector<uint8_t> bytes; };
    std::vector<Case> cases;
    // Each case starts from a fresh copy of the good archive, so one damage never hides another.
    auto with = [&](const char* name, auto change) {
        auto a = good;
        change(a);
        cases.push_back({name, a});
    };
    // The patch writes the same byte again only to renew the checksum, which leaves the magic as
    // the one thing wrong.
    with("bad magic", [](auto& a) { a[0] = 'X'; patchField(a, 0, 'X', 1); });
    with("unknown version", [](auto& a) { patchField(a, 4, 2, 4); });
    // The only case that leaves the checksum stale. Byte 58 is the first data byte of "b", which
    // no table check would notice.
    with("checksum mismatch", [](auto& a) { a[a.size() - 6] ^= 0x01; });
    with("offset past the end", [](auto& a) { patchField(a, 17, a.size(), 8); });
    with("size past the end", [](auto& a) { patchField(a, 25, 1000, 8); });
    // 40 + (UINT64_MAX - 8) wraps around to 31, which lies inside the 64 bytes. A check that
    // simply adds the two and compares with the size would accept it.
    with("offset + size overflows", [](auto& a) { patchField(a, 17, 40, 8); patchField(a, 25, UINT64_MAX - 8, 8); });
    // Data of "a" begins at 54, after both table entries.
    with("data reaching into the checksum", [](auto& a) { patchField(a, 25, a.size() - 4 - 54 + 1, 8); });
    // Offset 0 lies inside the buffer but points at the header, so a test against the upper end
    // alone is not enough.
    with("data inside the table", [](auto& a) { patchField(a, 17, 0, 8); });
    with("path length past the end", [](auto& a) { patchField(a, 12, 0xFFFFFFFFu, 4); });
    // The count is over four thousand million while the table holds two entries, so the parser has
    // to find out that the entries run out.
    with("huge entry count", [](auto& a) { patchField(a, 8, 0xFFFFFFFFu, 4); });
    // The index is 37, the single path byte of the second entry, which turns "b" into a second
    // "a".
    with("duplicate path", [](auto& a) { patchField(a, 16 + 1 + 16 + 4, 'a', 1); });
    for (const auto& c : cases) {
        std::string why;
        EXPECT_FALSE(parses(c.bytes, &why)) << c.name;
        EXPECT_FALSE(why.empty()) << c.name;
    }
    auto exactFit = good;  // data ending right at the checksum is fine
    // The size becomes 6, so "a" covers 54 to 59 and with it the two bytes of "b". Entries that
    // share data are therefore accepted.
    patchField(exactFit, 25, good.size() - 4 - 54, 8);
    EXPECT_TRUE(parses(exactFit));
}

TEST(Archive, EmbeddedArchiveCanBeReplacedOrMissing) {
    EmbeddedGuard guard;
    s3d::detail::setEmbeddedArchive(
        std::make_shared<const std::vector<uint8_t>>(s3d::detail::packArchive(sampleEntries())));
    s3d::FileArchive archive(u"/1010");
    ASSERT_TRUE(archive.isOpen());
    EXPECT_TRUE(archive.contains(u"GerAssets/a.txt"));

    // Null stands for a program without an embedded archive, so opening it fails like any missing
    // file.
    s3d::detail::setEmbeddedArchive(nullptr);
    EXPECT_FALSE(s3d::FileArchive(u"/1010").isOpen());
    // The archive opened before keeps its bytes.
    EXPECT_EQ(archive.load(u"GerAssets/a.txt").size(), 6u);

    // This test program links no archive: restored, the resource is missing.
    s3d::detail::restoreEmbeddedArchive();
    EXPECT_FALSE(s3d::FileArchive(u"/1010").isOpen());
}

// Handles on "/1010" share the index verified at the first open and read
// the archive's own bytes: no copy, and no second check of the same bytes.
TEST(Archive, EmbeddedHandlesShareOneVerifiedIndexAndReadInPlace) {
    EmbeddedGuard guard;
    // Not const, unlike elsewhere, because the test changes these bytes later through its own
    // pointer while the kit holds the same buffer.
    auto bytes = std::make_shared<std::vector<uint8_t>>(s3d::detail::packArchive(sampleEntries()));
    s3d::detail::setEmbeddedArchive(bytes);
    const s3d::FileArchive first(u"/1010");
    ASSERT_TRUE(first.isOpen());
    const auto reader = first.load(u"GerAssets/a.txt");
    ASSERT_TRUE(reader.isOpen());
    const uint8_t* begin = bytes->data();
    // The reader's range lies within the archive's buffer, which a copy could not do.
    ASSERT_TRUE(reader.data() >= begin && reader.data() + reader.size() <= begin + bytes->size());
    EXPECT_EQ(std::string(reader.data(), reader.data() + reader.size()), "Hallo\n");

    // Damage the bytes behind the first handle's back: a second handle takes
    // the index already verified, where its own check would refuse them.
    (*bytes)[bytes->size() - 1] ^= 0xFF;
    ASSERT_FALSE(parses(*bytes));
    const s3d::FileArchive second(u"/1010");
    ASSERT_TRUE(second.isOpen());
    // Equal addresses, not just equal content, show that both handles read the same buffer.
    EXPECT_EQ(second.load(u"GerAssets/a.txt").data(), reader.data());
    EXPECT_EQ(second.paths(), first.paths());

    // New bytes are verified afresh at the next open.
    s3d::detail::setEmbeddedArchive(bytes);
    EXPECT_FALSE(s3d::FileArchive(u"/1010").isOpen());
}

TEST(Archive, MissingOrNonArchiveFilesAreNotOpen) {
    const fs::path dir = scratchDir("missing");
    writeBytes(dir / "text.s3a", bytesOf("just some text, not an archive"));
    EXPECT_FALSE(s3d::FileArchive(s3d::fromUtf8((dir / "nothing.s3a").string())).isOpen());
    EXPECT_FALSE(s3d::FileArchive(s3d::fromUtf8((dir / "text.s3a").string())).isOpen());
    EXPECT_FALSE(s3d::FileArchive(s3d::fromUtf8(dir.string())).isOpen());  // a folder
    s3d::FileArchive none;
    EXPECT_FALSE(none.isOpen());
    // Loading from an archive that is not open gives a closed reader, so callers can test just the
    // reader.
    EXPECT_FALSE(none.load(u"a").isOpen());
}

// ---------------------------------------------------------------- text reader

namespace {

// The bytes move into a shared buffer, so the reader can be returned and passed on without a copy.
// The path is the same for every reader made here.
s3d::ArchivedFileReader readerOf(std::vector<uint8_t> bytes) {
    return s3d::ArchivedFileReader(u"t.txt", std::make_shared<const std::vector<uint8_t>>(std::move(bytes)));
}

std::vector<uint8_t> utf16(const String& text, bool bigEndian) {
    // The byte order mark comes first, since it tells the reader which order follows. Both forms
    // encode the same character U+FEFF.
    std::vector<uint8_t> out = bigEndian ? std::vector<uint8_t>{0xFE, 0xFF} : std::vector<uint8_t>{0xFF, 0xFE};
    // Works on code units, so a character beyond U+FFFF is written as its two surrogates without
    // special care. For U+00E4 the bytes are E4 00 in little-endian order and 00 E4 in big-endian.
    for (char16_t u : text) {
        const uint8_t lo = uint8_t(u & 0xFF), hi = uint8_t(u >> 8);
        out.push_back(bigEndian ? hi : lo);
        out.push_back(bigEndian ? lo : hi);
    }
    return out;
}

std::vector<String> allLines(s3d::TextReader& r) {
    std::vector<String> lines;
    String line;
    while (r.readLine(line)) lines.push_back(line);
    return lines;
}

}  // namespace

TEST(TextReader, RecognisesEveryEncodingAndDropsCarriageReturns) {
    // Holds an empty line between two breaks and a last line without a break, so the one text
    // checks both along with the encodings.
    const String text = u"„Tür“ – zu…\r\n♪\u3000Ende\r\n\r\nletzte";
    const std::vector<String> expected = {u"„Tür“ – zu…", u"♪\u3000Ende", u"", u"letzte"};
    const std::string utf8 = s3d::toUtf8(text);
    struct Case { const char* name = ""; std::vector<uint8_t> bytes; };
    const Case cases[] = {
        {"UTF-8", bytesOf(utf8)},
        {"UTF-8 with BOM", bytesOf("\xEF\xBB\xBF" + utf8)},
        {"UTF-16 LE", utf16(text, false)},
        {"UTF-16 BE", utf16(text, true)},
    };
    for (const auto& c : cases) {
        s3d::TextReader r(readerOf(c.bytes));
        ASSERT_TRUE(r.isOpen()) << c.name;
        EXPECT_EQ(allLines(r), expected) << c.name;
    }
}

TEST(TextReader, LineEndsFollowTheFile) {
    // A break closes a line and does not open one. That is why an empty file gives no line, while
    // a lone break gives one empty line.
    struct Case { const char* text = ""; std::vector<String> lines; };
    const Case cases[] = {
        {"", {}},
        {"\n", {u""}},
        {"a", {u"a"}},
        {"a\n", {u"a"}},          // no extra empty line after the last break
        {"a\n\n", {u"a", u""}},
        {"a\rb\r\n", {u"ab"}},    // every carriage return goes, not only before \n
        {"\n\nx", {u"", u"", u"x"}},
    };
    for (const auto& c : cases) {
        s3d::TextReader r(readerOf(bytesOf(c.text)));
        EXPECT_EQ(allLines(r), c.lines) << '"' << c.text << '"';
    }
}

TEST(TextReader, EndAndClosedReaderLeaveTheTargetUntouched) {
    s3d::TextReader r(readerOf(bytesOf("eins\nzwei\ndrei")));
    String line = u"x";
    ASSERT_TRUE(r.readLine(line));
    EXPECT_EQ(line, u"eins");
    // The rest starts after the break that ended the first line, so reading by line and reading
    // all can be mixed on one reader.
    EXPECT_EQ(r.readAll(), u"zwei\ndrei");
    line = u"kept";
    EXPECT_FALSE(r.readLine(line));
    // A caller's loop may keep using the last line it got, since a failed read does not clear it.
    EXPECT_EQ(line, u"kept");
    EXPECT_EQ(r.readAll(), u"");

    s3d::TextReader closed(s3d::ArchivedFileReader{});
    EXPECT_FALSE(closed.isOpen());
    EXPECT_FALSE(closed.readLine(line));
    EXPECT_EQ(line, u"kept");
    EXPECT_EQ(closed.readAll(), u"");
}

TEST(TextReader, OddTrailingByteOfUtf16IsReplaced) {
    // After the mark, 'a' and 0 form one whole unit. The final 'b' has no second byte and becomes
    // the replacement character instead of being dropped.
    s3d::TextReader r(readerOf({0xFF, 0xFE, 'a', 0, 'b'}));
    EXPECT_EQ(r.readAll(), u"a\uFFFD");
}

// ---------------------------------------------------------------- strings

TEST(Strings, Utf8RoundTripKeepsTheGamesCharacters) {
    // The characters need one to four bytes in UTF-8. The last one is a surrogate pair in the
    // 16-bit string, so the pair must be joined on the way out and split on the way back.
    const String text = u"Größe „Tür“ – … × ♪\u3000日記 \U0001F3B5";
    EXPECT_EQ(s3d::fromUtf8(s3d::toUtf8(text)), text);
    // Fixed bytes are checked as well, because two conversions with matching mistakes would still
    // pass the round trip.
    EXPECT_EQ(s3d::toUtf8(u"ä"), "\xC3\xA4");
    EXPECT_EQ(s3d::toUtf8(u"\u3000"), "\xE3\x80\x80");
}

TEST(Strings, MalformedInputBecomesReplacementCharacters) {
    // The count of replacement characters matters too: C0 AF gives two, while the longer bad
    // sequences below give one each. Some literals are split because a hex escape would otherwise
    // take in a following letter such as b.
    struct Case { std::string bytes; String text; };
    const Case cases[] = {
        {"a\xFF" "b", u"a\uFFFDb"},                  // byte that never starts a sequence
        {"\xC3", u"\uFFFD"},                        // cut at the end
        {"\xE2\x80" "x", u"\uFFFDx"},               // cut by an ASCII byte, which is kept
        {"\xC0\xAF", u"\uFFFD\uFFFD"},              // overlong '/'
        {"\xE0\x80\xAF", u"\uFFFD"},                // overlong in three bytes
        {"\xED\xA0\x80", u"\uFFFD"},                // encoded surrogate
        {"\xF4\x90\x80\x80", u"\uFFFD"},            // beyond U+10FFFF
        {"\x80", u"\uFFFD"},                        // lone continuation byte
    };
    for (const auto& c : cases) EXPECT_EQ(s3d::fromUtf8(c.bytes), c.text) << c.bytes.size();
    // A surrogate without its partner has no valid UTF-8 form. It becomes EF BF BD, which is
    // U+FFFD, and the letter after it survives.
    EXPECT_EQ(s3d::toUtf8(String(1, char16_t(0xD800)) + u"a"), "\xEF\xBF\xBD" "a");  // lone surrogate
}

TEST(Strings, DecimalText) {
    EXPECT_EQ(s3d::toString(0), u"0");
    EXPECT_EQ(s3d::toString(-42), u"-42");
    EXPECT_EQ(s3d::toString(LLONG_MAX), u"9223372036854775807");
    // The smallest value has no positive counterpart, so printing a minus and then the negated
    // number would overflow.
    EXPECT_EQ(s3d::toString(LLONG_MIN), u"-9223372036854775808");
}

// ---------------------------------------------------------------- plain files

TEST(BinaryFiles, WriterCreatesFoldersAndEmptiesTheFile) {
    const fs::path dir = scratchDir("writer");
    // Neither of the two inner folders exists yet, so the writer has to create the whole chain.
    const String path = s3d::fromUtf8((dir / "Save" / "deep" / "savedata.bin").string());
    {
        s3d::BinaryWriter w(path);
        ASSERT_TRUE(w.isOpen());
        EXPECT_EQ(w.write("0123456789", 10), 10u);
        EXPECT_TRUE(w.close());
        EXPECT_FALSE(w.isOpen());
    }
    {
        // Opens the same path again while it holds ten bytes. Had the old content stayed, the file
        // would still be ten bytes long after writing two.
        s3d::BinaryWriter w(path, 0);
        EXPECT_EQ(w.write("ab", 2), 2u);
        EXPECT_TRUE(w.close());
    }
    EXPECT_EQ(fs::file_size(dir / "Save" / "deep" / "savedata.bin"), 2u);
    EXPECT_TRUE(s3d::pathExists(path));
}

TEST(BinaryFiles, ReaderGivesWhatIsThereAndNothingMore) {
    const fs::path dir = scratchDir("reader");
    // Six bytes against a buffer of four give the three outcomes in turn: a full read, a short
    // read of two and then zero at the end.
    writeBytes(dir / "six.bin", {1, 0, 0, 0, 1, 0});
    s3d::BinaryReader r(s3d::fromUtf8((dir / "six.bin").string()));
    ASSERT_TRUE(r.isOpen());
    uint8_t buf[4] = {9, 9, 9, 9};
    EXPECT_EQ(r.read(buf, 4), 4u);
    EXPECT_EQ(r.read(buf, 4), 2u);
    EXPECT_EQ(buf[0], 1);
    EXPECT_EQ(buf[1], 0);
    EXPECT_EQ(r.read(buf, 4), 0u);
    r.close();
    EXPECT_FALSE(r.isOpen());
    EXPECT_EQ(r.read(buf, 4), 0u);

    s3d::BinaryReader missing(s3d::fromUtf8((dir / "none.bin").string()));
    EXPECT_FALSE(missing.isOpen());
    EXPECT_EQ(missing.read(buf, 4), 0u);
    // On Linux a folder can be opened for reading like a file, so success of the open call alone
    // does not make it readable.
    EXPECT_FALSE(s3d::BinaryReader(s3d::fromUtf8(dir.string())).isOpen());  // a folder
}

TEST(BinaryFiles, FullDiskIsReportedByClose) {
    // This Linux device opens normally but fails writes as a full disk would. Systems without it
    // skip the test.
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    s3d::BinaryWriter w(u"/dev/full");
    ASSERT_TRUE(w.isOpen());
    std::vector<uint8_t> block(100, 7);
    w.write(block.data(), block.size());  // buffered: the failure shows at the latest on close
    // The result of close is what tells a caller that the data arrived, so it has to be checked
    // before a new file takes the place of an old one.
    EXPECT_FALSE(w.close());
}

TEST(BinaryFiles, WriterThatCannotOpenWritesNothing) {
    const fs::path dir = scratchDir("blocked");
    // A regular file sits where the path needs a folder, so creating the folder fails and the
    // writer stays closed.
    writeBytes(dir / "file", {1});
    // A folder is wanted where a file stands.
    s3d::BinaryWriter w(s3d::fromUtf8((dir / "file" / "savedata.bin").string()));
    EXPECT_FALSE(w.isOpen());
    EXPECT_EQ(w.write("abcd", 4), 0u);
    // Closing a writer that never opened also reports failure, so a caller that looks only at
    // close still notices.
    EXPECT_FALSE(w.close());
}

TEST(BinaryFiles, ReplaceAndRemove) {
    const fs::path dir = scratchDir("replace");
    writeBytes(dir / "new", {1, 2, 3});
    writeBytes(dir / "old", {9});
    const String from = s3d::fromUtf8((dir / "new").string());
    const String to = s3d::fromUtf8((dir / "old").string());
    // The target exists already with one byte. The move must overwrite it, and the size of three
    // below shows that the new content won.
    EXPECT_TRUE(s3d::replaceFile(from, to));
    EXPECT_FALSE(s3d::pathExists(from));
    EXPECT_EQ(fs::file_size(dir / "old"), 3u);
    EXPECT_FALSE(s3d::replaceFile(from, to));  // nothing left to move
    // This succeeds only if the failed replace above left the target in place.
    EXPECT_TRUE(s3d::removeFile(to));
    // Removing a path that is already gone counts as failure, not as success with nothing to do.
    EXPECT_FALSE(s3d::removeFile(to));
    EXPECT_FALSE(s3d::pathExists(to));
}
