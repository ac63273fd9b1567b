// Checks every text file of the built asset archive the way the game reads
// it: diary, additions and epilogue by the line reader (paragraphs of at
// most three lines of at most 80 columns, ended by "tag:fin"), the tips as
// whole texts wrapped for the tip reader, and the tips configuration.
#include "kit/s3d.hpp"
#include "text/Number.hpp"
#include "text/TextLines.hpp"
#include "text/Typewriter.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using s3d::String;

s3d::FileArchive& archive() {
    static s3d::FileArchive a(s3d::fromUtf8(TOLVANE_BUILD_DIR "/Assets.s3a"));
    return a;
}

String path(const std::string& p) { return s3d::fromUtf8("GerAssets/" + p); }

String wholeText(const std::string& p) {
    s3d::TextReader reader(archive().load(path(p)));
    return reader.readAll();
}

std::vector<String> splitLines(const String& text) {
    std::vector<String> out;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(u'\n', start);
        if (end == String::npos) end = text.size();
        out.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    if (!out.empty() && out.back().empty()) out.pop_back();  // the final line break
    return out;
}

// Diary files as the day loop loads them: each day alone, and days 1 to 4
// followed by each addition that the previous day's choice can append.
std::vector<std::vector<std::string>> diaryLoads() {
    std::vector<std::vector<std::string>> loads;
    for (int d = 0; d <= 6; ++d) loads.push_back({"Diary/" + std::to_string(d) + ".txt"});
    for (int d = 1; d <= 4; ++d)
        for (const char* extra : {"Diary/brokenRadio1to4.txt", "Diary/movedShelf.txt"})
            loads.push_back({"Diary/" + std::to_string(d) + ".txt", extra});
    loads.push_back({"trueend/ending.txt"});
    return loads;
}

// The paragraphs of one load, read a line more than the game takes so that
// a paragraph of four lines shows as one.
std::vector<String> paragraphsOf(const std::vector<std::string>& files) {
    TextLines lines;
    for (const auto& f : files) EXPECT_TRUE(lines.load(archive(), path(f))) << f;
    std::vector<String> out;
    while (lines.cursor < lines.count) out.push_back(lines.getLines(4));
    return out;
}

// The window size at window scale s.
struct Scale { int32_t w, h; };
constexpr Scale kScales[] = {{720, 576}, {480, 384}};

bool registerGameFont() {
    return s3d::registerFont(archive().load(path("Font/GEMELLI_.ttf")));
}

class AssetTexts : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(archive().isOpen()) << "build the asset archive first"; }
};

TEST_F(AssetTexts, LineRuledFilesEndWithTheirMarker) {
    for (const char* f : {"Diary/0.txt", "Diary/1.txt", "Diary/2.txt", "Diary/3.txt", "Diary/4.txt",
                          "Diary/5.txt", "Diary/6.txt", "Diary/brokenRadio1to4.txt", "Diary/movedShelf.txt",
                          "trueend/ending.txt", "Tips/config.txt"}) {
        const std::vector<String> lines = splitLines(wholeText(f));
        ASSERT_FALSE(lines.empty()) << f;
        EXPECT_EQ(lines.back(), u"tag:fin") << f << ": the marker is the file's last line";
    }
}

TEST_F(AssetTexts, DiaryAndEpilogueParagraphsAreAtMostThreeLinesOfEightyColumns) {
    for (const auto& load : diaryLoads()) {
        const std::string what = load.size() == 1 ? load[0] : load[0] + " + " + load[1];
        const std::vector<String> paragraphs = paragraphsOf(load);
        EXPECT_GE(paragraphs.size(), 2u) << what;
        for (const String& p : paragraphs) {
            // An empty paragraph would show as an empty box needing its own click.
            EXPECT_FALSE(p.empty()) << what;
            const std::vector<String> lines = splitLines(p);
            EXPECT_LE(lines.size(), 3u) << what << ": " << s3d::toUtf8(p);
            for (const String& line : lines) EXPECT_LE(line.size(), 80u) << what << ": " << s3d::toUtf8(line);
            // The text box wraps at 80 columns; a paragraph must come out as written.
            EXPECT_EQ(wrapText(p, 80), p) << what;
        }
    }
}

TEST_F(AssetTexts, DiaryAndEpilogueParagraphsFitTheTextPanelAtBothScales) {
    ASSERT_TRUE(registerGameFont());
    for (const Scale s : kScales) {
        const int32_t cx = s.w / 2;
        const int32_t innerWidth = int32_t(1.71 * cx) - 14;
        const s3d::Font textFont(int32_t(9.5 * s.h / 480.0), u"Gemelli");
        ASSERT_FALSE(textFont.isEmpty());
        for (const auto& load : diaryLoads())
            for (const String& p : paragraphsOf(load))
                EXPECT_LE(textFont.region(p).w, innerWidth) << s.w << " px: " << s3d::toUtf8(p);
    }
}

TEST_F(AssetTexts, TipsAreEightToFortyLinesReadWhole) {
    for (int i = 0; i < 10; ++i) {
        const std::string f = "Tips/" + std::to_string(i) + ".txt";
        const std::vector<String> lines = splitLines(wholeText(f));
        EXPECT_GE(lines.size(), 8u) << f;
        EXPECT_LE(lines.size(), 40u) << f;
        // Tips are shown as the file holds them: a marker line would be shown too.
        for (const String& line : lines) EXPECT_NE(line.rfind(u"tag:fin", 0), 0u) << f;
    }
}

TEST_F(AssetTexts, TipsConfigurationGivesFourEntriesAndAReadableSize) {
    TextLines config;
    ASSERT_TRUE(config.load(archive(), path("Tips/config.txt")));
    String entries[4];
    for (String& e : entries) {
        e = config.getLines(1);
        EXPECT_FALSE(e.empty());
    }
    const int32_t n = readInteger(entries[3]);
    EXPECT_GT(n, 0);
    // The tip text is (N * H) / 480 pixels: at least 8 at the small window.
    EXPECT_GE(n * 384 / 480, 8);
}

TEST_F(AssetTexts, TipsFitTheTipReaderAtBothScales) {
    ASSERT_TRUE(registerGameFont());
    TextLines config;
    ASSERT_TRUE(config.load(archive(), path("Tips/config.txt")));
    for (int k = 0; k < 3; ++k) config.getLines(1);
    const int32_t n = readInteger(config.getLines(1));
    ASSERT_GT(n, 0);
    for (const Scale s : kScales) {
        const s3d::Font tipFont(n * s.h / 480, u"Gemelli");
        ASSERT_FALSE(tipFont.isEmpty());
        const int32_t probe = int32_t(tipFont.region(u"123  EeAaTtiosnr").w);
        ASSERT_GT(probe, 0);
        const int32_t wrapWidth = 12 * s.w / probe;
        const int32_t cx = s.w / 2;
        const int32_t textLeft = int32_t(0.068 * cx) + 7 + 6 + 2;  // a tip row's text
        const int32_t scrollBarX = int32_t(0.92 * s.w);
        for (int i = 0; i < 10; ++i) {
            String text = wholeText("Tips/" + std::to_string(i) + ".txt");
            if (i == 2) text = u"   " + text;  // room for the note
            const s3d::RectF r = tipFont.region(wrapText(text, wrapWidth), 1.3);
            EXPECT_LE(textLeft + r.w, scrollBarX) << "tip " << i << " at " << s.w << " px runs under the scroll bar";
            EXPECT_LT(r.h, 8192.0) << "tip " << i << ": taller than an image can be";
        }
    }
}

TEST_F(AssetTexts, EveryCharacterOfTheTextsIsDrawnByTheGameFont) {
    ASSERT_TRUE(registerGameFont());
    const s3d::Font font(15, u"Gemelli");
    ASSERT_FALSE(font.isEmpty());
    std::vector<std::string> files = {"Diary/brokenRadio1to4.txt", "Diary/movedShelf.txt", "trueend/ending.txt",
                                      "Tips/config.txt"};
    for (int d = 0; d <= 6; ++d) files.push_back("Diary/" + std::to_string(d) + ".txt");
    for (int i = 0; i < 10; ++i) files.push_back("Tips/" + std::to_string(i) + ".txt");
    std::u16string checked;
    for (const auto& f : files) {
        const String text = wholeText(f);
        ASSERT_FALSE(text.empty()) << f;
        EXPECT_EQ(text.find(u'\uFFFD'), String::npos) << f << " is not valid UTF-8";
        // The tip and diary readers turn ".." into ". ."; the texts use "…".
        EXPECT_EQ(text.find(u".."), String::npos) << f;
        for (char16_t c : text) {
            if (c == u'\n' || c == u' ' || checked.find(c) != String::npos) continue;
            checked.push_back(c);
            s3d::Image img(40, 40);
            font.drawToImage(img, String(1, c), s3d::Vec2{10, 10}, s3d::Color(255, 255, 255));
            bool ink = false;
            for (int32_t y = 0; y < img.height() && !ink; ++y)
                for (int32_t x = 0; x < img.width() && !ink; ++x) ink = img.at(x, y).a != 0;
            EXPECT_TRUE(ink) << f << ": U+" << std::hex << int(c) << " is missing from the font";
        }
    }
}

}  // namespace
