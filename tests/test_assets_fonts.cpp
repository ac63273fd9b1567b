// Checks the three font files of the built asset archive through the kit:
// each registers, is found by the family name the game asks for at the
// sizes the game makes, draws the marks of the German texts, is drawn in
// whole pixels at the small window's sizes, and the note of the radio tip's
// title lands in the gap its title leaves for it.
#include "kit/s3d.hpp"
#include "tests/support/Fixtures.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using s3d::String;

struct Face {
    const char* file;
    const char* family;
    std::vector<int> sizes;  // the game's pixel sizes of this family at both window scales
};

// Text and menu 11, 7, 14, 9; accent 10, 6; label and prompt 12, 8, 15, 10.
const Face kFaces[] = {
    {"GerAssets/Font/GEMELLI_.ttf", "Gemelli", {11, 7, 14, 9}},
    {"GerAssets/Font/YomogiFont.ttf", "よもぎフォント", {10, 6}},
    {"GerAssets/Font/GenShinGothic-Normal.ttf", "源真ゴシック Normal", {12, 8, 15, 10}},
};

class AssetFonts : public ::testing::Test {
protected:
    void SetUp() override {
        static s3d::FileArchive archive(s3d::fromUtf8(TOLVANE_BUILD_DIR "/Assets.s3a"));
        ASSERT_TRUE(archive.isOpen()) << "build the asset archive first";
        for (const Face& f : kFaces) ASSERT_TRUE(s3d::registerFont(archive.load(s3d::fromUtf8(f.file)))) << f.file;
    }
};

bool drawsInk(const s3d::Font& font, char16_t c) {
    s3d::Image img(48, 48);
    font.drawToImage(img, String(1, c), s3d::Vec2{12, 12}, s3d::Color(255, 255, 255));
    for (int32_t y = 0; y < img.height(); ++y)
        for (int32_t x = 0; x < img.width(); ++x)
            if (img.at(x, y).a != 0) return true;
    return false;
}

TEST_F(AssetFonts, EachFamilyIsFoundByItsNameAndDrawsTheGermanMarks) {
    const String marks = s3d::fromUtf8("ÄÖÜäöüß„“‚‘–…×♪");
    for (const Face& f : kFaces) {
        for (int size : f.sizes) {
            const s3d::Font font(size, s3d::fromUtf8(f.family));
            ASSERT_FALSE(font.isEmpty()) << f.family << " at " << size;
            EXPECT_GT(font.height(), 0) << f.family;
        }
        const s3d::Font big(24, s3d::fromUtf8(f.family));
        for (char16_t c : marks) EXPECT_TRUE(drawsInk(big, c)) << f.family << " lacks U+" << std::hex << int(c);
    }
}

// The small window's sizes (up to 10 px) are drawn in whole pixels, the
// large window's text (11 px and up) keeps its grey edges.
TEST_F(AssetFonts, SmallSizesAreDrawnBilevelAndLargeOnesGrey) {
    const String text = s3d::fromUtf8("Zufälligkeit „Log“ – Tolvane · 2026 ♪");
    for (const Face& f : kFaces) {
        for (int size : f.sizes) {
            SCOPED_TRACE(std::string(f.family) + " at " + std::to_string(size));
            const auto [full, partial] = fixtures::coverageCounts(s3d::Font(size, s3d::fromUtf8(f.family)), text);
            EXPECT_GT(full + partial, 60);
            EXPECT_EQ(partial == 0, size <= 10);
        }
    }
}

// The tips list draws "2 „    Arisas…" in the main face and "   ♪" in the
// accent face at the same point; the note must sit between the opening
// quote and the title's first word.
TEST_F(AssetFonts, TheNoteFallsIntoTheGapOfTheRadioTipTitle) {
    for (auto [textSize, accentSize] : {std::pair{11, 10}, std::pair{7, 6}}) {
        const s3d::Font text(textSize, u"Gemelli");
        const s3d::Font accent(accentSize, s3d::fromUtf8("よもぎフォント"));
        const double gapStart = text.region(s3d::fromUtf8("2 „")).w;
        const double gapEnd = text.region(s3d::fromUtf8("2 „    ")).w;
        const double noteStart = accent.region(u"   ").w;
        const double noteEnd = accent.region(s3d::fromUtf8("   ♪")).w;
        EXPECT_GE(noteStart, gapStart) << "at " << textSize << " px the note covers the quote";
        EXPECT_LE(noteEnd, gapEnd) << "at " << textSize << " px the note covers the title";
    }
}

}  // namespace
