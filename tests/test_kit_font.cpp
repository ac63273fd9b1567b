// Tests of the kit's fonts: family lookup through the name table (Latin,
// Mac Roman and Japanese names), metrics and line layout, where and how
// text is blended into the framebuffer and into images, bi-level or grey
// glyphs and whole-pixel or scaled advances as the face asks, coverage of
// the game's special characters, and the glyph cache.
#include "kit/internal.hpp"
#include "tests/support/Fixtures.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

using namespace s3d;

namespace {

const char* kSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* kMono = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";

std::vector<uint8_t> readFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

ArchivedFileReader reader(std::vector<uint8_t> bytes) {
    return ArchivedFileReader(u"GerAssets/Font/test.ttf", std::make_shared<const std::vector<uint8_t>>(std::move(bytes)));
}

uint32_t be32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}
void put16(std::vector<uint8_t>& b, uint32_t v) { b.push_back(uint8_t(v >> 8)); b.push_back(uint8_t(v)); }
void set32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (24 - 8 * i));
}

// One name-table record: platform, encoding, language, name id, raw bytes.
struct NameRecord { uint16_t platform, encoding, language, id; std::vector<uint8_t> bytes; };

NameRecord windowsName(uint16_t language, uint16_t id, const String& s) {
    NameRecord r{3, 1, language, id, {}};
    for (char16_t u : s) put16(r.bytes, u);
    return r;
}

// Offset of a table's directory entry in a TrueType file; 0 when absent.
size_t tableEntry(const std::vector<uint8_t>& font, const char* tag) {
    const size_t count = size_t(font[4]) << 8 | font[5];
    for (size_t i = 0; i < count; ++i) {
        const size_t at = 12 + 16 * i;
        if (std::equal(tag, tag + 4, font.begin() + ptrdiff_t(at))) return at;
    }
    return 0;
}

// A copy of a font file whose name table holds only the given records: the
// new table is appended and the directory entry points at it.
std::vector<uint8_t> renamed(std::vector<uint8_t> font, std::vector<NameRecord> records) {
    std::sort(records.begin(), records.end(), [](const NameRecord& a, const NameRecord& b) {
        return std::tie(a.platform, a.encoding, a.language, a.id) < std::tie(b.platform, b.encoding, b.language, b.id);
    });
    std::vector<uint8_t> table, strings;
    put16(table, 0);
    put16(table, uint32_t(records.size()));
    put16(table, uint32_t(6 + 12 * records.size()));
    for (const NameRecord& r : records) {
        for (uint32_t v : {uint32_t(r.platform), uint32_t(r.encoding), uint32_t(r.language), uint32_t(r.id),
                           uint32_t(r.bytes.size()), uint32_t(strings.size())})
            put16(table, v);
        strings.insert(strings.end(), r.bytes.begin(), r.bytes.end());
    }
    table.insert(table.end(), strings.begin(), strings.end());
    while (font.size() % 4) font.push_back(0);
    const size_t entry = tableEntry(font, "name");
    set32(font, entry + 8, uint32_t(font.size()));
    set32(font, entry + 12, uint32_t(table.size()));
    font.insert(font.end(), table.begin(), table.end());
    return font;
}

void set16(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    b[at] = uint8_t(v >> 8);
    b[at + 1] = uint8_t(v);
}

// Offset of a table's data in a TrueType file.
size_t tableData(const std::vector<uint8_t>& font, const char* tag) { return be32(font, tableEntry(font, tag) + 8); }

// Rectangle of the pixels that differ from `background`; w == 0 when none.
Rect inkBox(const Image& img, Color background) {
    int32_t x0 = img.width(), y0 = img.height(), x1 = -1, y1 = -1;
    for (int32_t y = 0; y < img.height(); ++y)
        for (int32_t x = 0; x < img.width(); ++x)
            if (!(img.at(x, y) == background)) {
                x0 = std::min(x0, x); x1 = std::max(x1, x);
                y0 = std::min(y0, y); y1 = std::max(y1, y);
            }
    return x1 < 0 ? Rect{} : Rect{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

bool samePixels(const Image& a, const Image& b) {
    return a.width() == b.width() && a.height() == b.height() &&
           std::equal(a.data(), a.data() + size_t(a.width()) * size_t(a.height()), b.data());
}

const Color kBack(10, 25, 44);
const Color kText(237, 226, 209);

void clearFramebuffer(int32_t w, int32_t h) {
    detail::resizeFramebuffer(w, h);
    detail::framebuffer().fill(kBack);
}

class FontTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        const std::vector<uint8_t> sans = readFile(kSans), mono = readFile(kMono);
        ASSERT_FALSE(sans.empty()) << kSans;
        ASSERT_FALSE(mono.empty()) << kMono;
        ASSERT_TRUE(registerFont(reader(sans)));
        // Japanese family in a Windows name, a Mac Roman name ("Café Test", é = 0x8E).
        ASSERT_TRUE(registerFont(reader(renamed(sans, {
            windowsName(0x411, 1, u"よもぎフォント"),
            windowsName(0x411, 2, u"標準"),
            NameRecord{1, 0, 0, 1, {'C', 'a', 'f', 0x8E, ' ', 'T', 'e', 's', 't'}},
        }))));
        // Rendering asked of the face: DejaVu Sans's own gasp table has two
        // ranges, rewritten to "hinted, no grey" up to 10 px and "hinted, grey"
        // above; and a head whose instructions do not alter advance widths.
        std::vector<uint8_t> bilevel = renamed(sans, {windowsName(0x409, 1, u"Bilevel Test")});
        const size_t gasp = tableData(bilevel, "gasp");
        ASSERT_EQ(be32(bilevel, gasp) & 0xFFFF, 2u);  // two ranges
        set16(bilevel, gasp + 4, 10);
        set16(bilevel, gasp + 6, 0x1);
        set16(bilevel, gasp + 10, 0x3);
        ASSERT_TRUE(registerFont(reader(bilevel)));
        std::vector<uint8_t> scaled = renamed(sans, {windowsName(0x409, 1, u"Scaled Test")});
        const size_t head = tableData(scaled, "head");
        set16(scaled, head + 16, (uint32_t(scaled[head + 16]) << 8 | scaled[head + 17]) & ~0x10u);
        ASSERT_TRUE(registerFont(reader(scaled)));
        // Typographic family and subfamily, as large Japanese families carry them.
        ASSERT_TRUE(registerFont(reader(renamed(mono, {
            windowsName(0x409, 1, u"GenShin Test"),
            windowsName(0x409, 2, u"Regular"),
            windowsName(0x411, 16, u"源真ゴシック"),
            windowsName(0x411, 17, u"Normal"),
        }))));
    }
};

// The monospaced fixture tells which face a lookup found.
bool isMonospaced(const Font& f) { return f.region(u"iiii").w == f.region(u"WWWW").w; }

TEST_F(FontTest, FamilyLookupFindsEveryNameInTheNameTable) {
    struct Case { const char16_t* family; bool mono; };
    for (const Case& c : {Case{u"DejaVu Sans", false}, Case{u"よもぎフォント", false}, Case{u"Café Test", false},
                          Case{u"源真ゴシック Normal", true}, Case{u"源真ゴシック", true}, Case{u"GenShin Test", true}}) {
        SCOPED_TRACE(toUtf8(c.family));
        const Font f(11, c.family);
        ASSERT_FALSE(f.isEmpty());
        EXPECT_EQ(f.size(), 11);
        EXPECT_GT(f.height(), 0);
        EXPECT_EQ(isMonospaced(f), c.mono);
    }
}

TEST_F(FontTest, UnknownFamilyOrBadSizeGivesAnEmptyFontThatDrawsNothing) {
    struct Case { int32_t size; const char16_t* family; };
    for (const Case& c : {Case{11, u"Gemelli"}, Case{11, u""}, Case{0, u"DejaVu Sans"}, Case{-4, u"DejaVu Sans"},
                          Case{100000, u"DejaVu Sans"}}) {
        SCOPED_TRACE(toUtf8(c.family) + " " + std::to_string(c.size));
        const Font f(c.size, c.family);
        EXPECT_TRUE(f.isEmpty());
        EXPECT_EQ(f.height(), 0);
        const RectF r = f.region(u"123  EeAaTtiosnr");
        EXPECT_EQ(r.w, 0.0);
        EXPECT_EQ(r.h, 0.0);
        clearFramebuffer(80, 40);
        f.draw(u"Hallo", Vec2{2, 2}, kText);
        f.drawCentered(u"Hallo", Vec2{40, 20}, kText);
        EXPECT_EQ(inkBox(detail::framebuffer(), kBack).w, 0);
        Image img(80, 40);
        f.drawToImage(img, u"Hallo", Vec2{2, 2}, kText);
        EXPECT_EQ(inkBox(img, Color(0, 0, 0, 0)).w, 0);
    }
}

TEST_F(FontTest, RegisterRejectsWhatIsNoFontAndSurvivesDamagedGlyphs) {
    EXPECT_FALSE(registerFont(ArchivedFileReader()));
    EXPECT_FALSE(registerFont(reader({})));
    EXPECT_FALSE(registerFont(reader(std::vector<uint8_t>(5000, 0xA5))));
    const std::vector<uint8_t> sans = readFile(kSans);
    EXPECT_FALSE(registerFont(reader(std::vector<uint8_t>(sans.begin(), sans.begin() + 12))));

    // Outlines overwritten with noise: it may register, but drawing must stay safe.
    std::vector<uint8_t> broken = renamed(sans, {windowsName(0x409, 1, u"Broken Test")});
    for (const char* tag : {"glyf", "loca"}) {
        const size_t e = tableEntry(broken, tag);
        ASSERT_NE(e, 0u);
        uint32_t seed = 12345;
        for (size_t i = be32(broken, e + 8), end = i + be32(broken, e + 12); i < end && i < broken.size(); ++i) {
            seed = seed * 1103515245u + 12345u;
            broken[i] = uint8_t(seed >> 16);
        }
    }
    if (registerFont(reader(broken))) {
        const Font f(11, u"Broken Test");
        clearFramebuffer(200, 40);
        f.draw(u"Größe „Test“ – …", Vec2{0, 0}, kText);
        (void)f.region(u"Größe\nTest");
    }
}

TEST_F(FontTest, HeightAndRegionFollowTheLines) {
    // DejaVu Sans: ascender 1901, descender -483 on 2048 units per em.
    for (auto [size, height] : {std::pair{7, 8}, std::pair{11, 13}}) {
        const Font f(size, u"DejaVu Sans");
        EXPECT_EQ(f.height(), height) << size;
    }
    const Font f(11, u"DejaVu Sans");
    const double h = f.height();
    EXPECT_LT(f.region(u"Hall").w, f.region(u"Hallo").w);
    EXPECT_EQ(f.region(u"").w, 0.0);
    EXPECT_EQ(f.region(u"").h, h);
    EXPECT_EQ(f.region(u"Hallo\nWelt").w, f.region(u"Hallo").w);   // the widest line
    EXPECT_EQ(f.region(u"Welt\nHallo").w, f.region(u"Hallo").w);
    EXPECT_EQ(f.region(u"Hallo", 1.3).h, h);
    EXPECT_DOUBLE_EQ(f.region(u"a\nb\nc", 1.3).h, h * (1 + 2 * 1.3));
    EXPECT_DOUBLE_EQ(f.region(u"a\nb\n", 1.0).h, 3 * h);          // a final break adds an empty line
    EXPECT_EQ(f.region(u"a\n").w, f.region(u"a").w);
}

TEST_F(FontTest, LineTopsStepByHeightTimesSpacing) {
    const Font f(11, u"DejaVu Sans");
    for (double spacing : {1.0, 1.3}) {
        Image img(40, 80);
        f.drawToImage(img, u"H\nH\nH", Vec2{0, 0}, kText, spacing);
        // Top ink row of each line, searched within that line's band.
        std::vector<int32_t> tops;
        for (int k = 0; k < 3; ++k) {
            const int32_t band = int32_t(std::floor(k * f.height() * spacing + 0.5));
            for (int32_t y = band; y < img.height() && int(tops.size()) == k; ++y)
                for (int32_t x = 0; x < img.width(); ++x)
                    if (img.at(x, y).a != 0) { tops.push_back(y); break; }
        }
        ASSERT_EQ(tops.size(), 3u);
        for (int k = 1; k < 3; ++k)
            EXPECT_EQ(tops[k] - tops[0], int32_t(std::floor(k * f.height() * spacing + 0.5))) << spacing;
    }
}

TEST_F(FontTest, DrawBlendsIntoTheFramebufferWithinTheRegion) {
    const Font f(11, u"DejaVu Sans");
    const RectF r = f.region(u"Hallo");
    clearFramebuffer(120, 50);
    f.draw(u"Hallo", Vec2{20, 10}, kText);
    const Image opaque = detail::framebuffer();
    const Rect ink = inkBox(opaque, kBack);
    ASSERT_GT(ink.w, 0);
    EXPECT_GE(ink.x, 20);
    EXPECT_LE(ink.x + ink.w, 20 + int32_t(r.w));
    EXPECT_GE(ink.y, 10);
    EXPECT_LE(ink.y + ink.h, 10 + f.height());

    // Where a glyph covers a pixel fully it takes the colour; at alpha 128
    // the kit's formula applies exactly; partly covered pixels lie between.
    clearFramebuffer(120, 50);
    f.draw(u"Hallo", Vec2{20, 10}, Color(kText.r, kText.g, kText.b, 128));
    const Image half = detail::framebuffer();
    auto mix = [](int s, int d) { return uint8_t((s * 128 + d * 127 + 127) / 255); };
    int full = 0;
    for (int32_t y = 0; y < opaque.height(); ++y)
        for (int32_t x = 0; x < opaque.width(); ++x) {
            if (opaque.at(x, y) == kText) {
                ++full;
                EXPECT_EQ(half.at(x, y), Color(mix(kText.r, kBack.r), mix(kText.g, kBack.g), mix(kText.b, kBack.b)));
            }
            EXPECT_EQ(opaque.at(x, y).a, 255);
            EXPECT_LE(half.at(x, y).r, mix(kText.r, kBack.r));
        }
    EXPECT_GT(full, 0);
}

TEST_F(FontTest, DrawCenteredCentresTheRegionOnThePoint) {
    const Font f(11, u"DejaVu Sans");
    struct Case { const char16_t* text; double spacing; };
    for (const Case& c : {Case{u"HOH", 1.0}, Case{u"HHHHHH\nH", 1.3}, Case{u"Ja (Z)  Nein (X)", 1.0}}) {
        SCOPED_TRACE(toUtf8(c.text));
        const RectF r = f.region(c.text, c.spacing);
        clearFramebuffer(200, 80);
        f.draw(c.text, Vec2{100 - r.w / 2, 40 - r.h / 2}, kText, c.spacing);
        const Image expected = detail::framebuffer();
        clearFramebuffer(200, 80);
        f.drawCentered(c.text, Vec2{100, 40}, kText, c.spacing);
        EXPECT_TRUE(samePixels(detail::framebuffer(), expected));
    }
    // Symmetric letters leave their ink symmetric about the point.
    clearFramebuffer(200, 80);
    f.drawCentered(u"HOH", Vec2{100, 40}, kText);
    const Rect ink = inkBox(detail::framebuffer(), kBack);
    EXPECT_NEAR(ink.x + ink.w / 2.0, 100.0, 1.0);
}

TEST_F(FontTest, DrawToImageKeepsTheTextColourOnTransparentPixels) {
    const Font f(11, u"DejaVu Sans");
    for (uint8_t alpha : {uint8_t(255), uint8_t(100)}) {
        Image img(80, 20);
        f.drawToImage(img, u"Grüße", Vec2{1, 1}, Color(kText.r, kText.g, kText.b, alpha));
        int partial = 0, maxA = 0;
        for (int32_t y = 0; y < img.height(); ++y)
            for (int32_t x = 0; x < img.width(); ++x) {
                const Color p = img.at(x, y);
                if (p.a == 0) continue;
                EXPECT_EQ(p.r, kText.r); EXPECT_EQ(p.g, kText.g); EXPECT_EQ(p.b, kText.b);
                maxA = std::max<int>(maxA, p.a);
                if (p.a < alpha) ++partial;
            }
        EXPECT_EQ(maxA, alpha);
        EXPECT_GT(partial, 0);   // anti-aliased edges
    }
    // Onto an opaque image it is the framebuffer's blend.
    Image img(120, 50, kBack);
    f.drawToImage(img, u"Hallo", Vec2{20.4, 9.6}, Color(kText.r, kText.g, kText.b, 200));
    clearFramebuffer(120, 50);
    f.draw(u"Hallo", Vec2{20.4, 9.6}, Color(kText.r, kText.g, kText.b, 200));
    EXPECT_TRUE(samePixels(img, detail::framebuffer()));
    // Text running past the image's edges is clipped.
    Image small(6, 6);
    f.drawToImage(small, u"WWW\nWWW", Vec2{-3, -5}, kText);
    EXPECT_GT(inkBox(small, Color(0, 0, 0, 0)).w, 0);
}

TEST_F(FontTest, TheFacesGaspTableChoosesBilevelOrGreyGlyphsPerSize) {
    const String text = u"Zufälligkeit „Hallo“ – 30. Dezember";
    struct Case { int32_t size; bool bilevel; };
    for (const Case& c : {Case{6, true}, Case{7, true}, Case{10, true}, Case{11, false}, Case{15, false}}) {
        SCOPED_TRACE(c.size);
        const Font f(c.size, u"Bilevel Test"), plain(c.size, u"DejaVu Sans");
        const auto [full, partial] = fixtures::coverageCounts(f, text);
        EXPECT_GT(full, 0);
        EXPECT_EQ(partial == 0, c.bilevel);
        EXPECT_GT(fixtures::coverageCounts(plain, text).second, 0);  // DejaVu's own table asks for grey at every size
        // Bi-level or grey, the text takes the same room and lines.
        EXPECT_EQ(f.region(text).w, plain.region(text).w);
        EXPECT_EQ(f.region(u"a\nb", 1.3).h, plain.region(u"a\nb", 1.3).h);
        EXPECT_EQ(f.height(), plain.height());
    }
}

TEST_F(FontTest, AFaceWhoseInstructionsKeepAdvancesAdvancesByItsScaledWidths) {
    // DejaVu Sans's "i" is 569 of 2048 units wide: 1.945 px at 7 px, 3.06 at 11.
    for (int32_t size : {7, 11}) {
        SCOPED_TRACE(size);
        const Font scaled(size, u"Scaled Test"), hinted(size, u"DejaVu Sans");
        const double exact = 20 * 569.0 * size / 2048.0;
        EXPECT_NEAR(scaled.region(u"iiiiiiiiiiiiiiiiiiii").w, exact, 1.0);
        EXPECT_EQ(std::fmod(hinted.region(u"iiiiiiiiiiiiiiiiiiii").w, 20.0), 0.0);  // whole pixels each
        EXPECT_NE(scaled.region(u"iiiiiiiiiiiiiiiiiiii").w, hinted.region(u"iiiiiiiiiiiiiiiiiiii").w);
    }
}

TEST_F(FontTest, GermanLettersAndTheGamesSymbolsHaveInk) {
    const Font f(11, u"DejaVu Sans");
    for (char16_t ch : String(u"äöüÄÖÜß„“–…×♪")) {
        const String s(1, ch);
        Image img(30, 30);
        f.drawToImage(img, s, Vec2{5, 5}, kText);
        EXPECT_GT(inkBox(img, Color(0, 0, 0, 0)).w, 0) << toUtf8(s);
        EXPECT_GT(f.region(s).w, 0.0) << toUtf8(s);
    }
    // Characters the face lacks draw nothing but keep their room; the
    // ideographic space (U+3000) is a full em wide.
    struct Case { String text; double minWidth; };
    for (const Case& c : {Case{u"\u3000", 11.0}, Case{u"源", 1.0}, Case{u"\uE000", 1.0}}) {
        Image img(30, 30);
        f.drawToImage(img, c.text, Vec2{5, 5}, kText);
        EXPECT_EQ(inkBox(img, Color(0, 0, 0, 0)).w, 0);
        EXPECT_GE(f.region(c.text).w, c.minWidth);
        EXPECT_EQ(f.region(u"a" + c.text + u"b").w, f.region(u"ab").w + f.region(c.text).w);
    }
    // A lone surrogate shows as the replacement character.
    Image img(30, 30);
    f.drawToImage(img, String(1, char16_t(0xD800)), Vec2{5, 5}, kText);
    Image expected(30, 30);
    f.drawToImage(expected, u"\uFFFD", Vec2{5, 5}, kText);
    EXPECT_TRUE(samePixels(img, expected));
}

TEST_F(FontTest, GlyphsAreRasterisedOnceForEveryFontOfTheSameFaceAndSize) {
    const String text = u"Männlicher Grundschulschüler fällt von Balkon einer Sozialwohnung.";
    clearFramebuffer(720, 576);
    Font(37, u"DejaVu Sans").draw(text, Vec2{0, 0}, kText);
    const uint64_t afterFirst = detail::fontRasterCount();
    for (int frame = 0; frame < 30; ++frame) {
        const Font again(37, u"DejaVu Sans");   // the game makes its fonts anew on every pass
        again.draw(text, Vec2{0, 40}, kText);
        again.drawCentered(text, Vec2{360, 200}, kText, 1.3);
        (void)again.region(text);
    }
    // Registering the same file again keeps its cache.
    ASSERT_TRUE(registerFont(reader(readFile(kSans))));
    Font(37, u"DejaVu Sans").draw(text, Vec2{0, 80}, kText);
    EXPECT_EQ(detail::fontRasterCount(), afterFirst);

    Font(38, u"DejaVu Sans").draw(text, Vec2{0, 120}, kText);
    EXPECT_GT(detail::fontRasterCount(), afterFirst);
}

}  // namespace
