// The tips list run headless: its layout at both scales, locked and
// unlocked rows, the fade-in, the ignored early return click, the leaving
// fade, a row chosen during the fade-in, the configuration's entries and
// its failure, which ends the program after a key.
#include "tests/test_game_tips.hpp"

#include <filesystem>
#include <fstream>

namespace {

using namespace tipstest;
using Type = s3d::headless::InputEvent::Type;

// runTipsScreen's music fade-in takes steps 1..11; list frame k is presented by step 12 + k.
uint64_t listFrame(uint64_t k) { return 12 + k; }
// Input that list frame k sees is set after the step before it.
uint64_t inputFor(uint64_t k) { return listFrame(k) - 1; }

// The bounding box of the pixels of colour c in `area`, or an empty rect.
s3d::Rect boxOf(const s3d::Image& f, s3d::Rect area, s3d::Color c) {
    int x0 = INT32_MAX, y0 = INT32_MAX, x1 = -1, y1 = -1;
    for (int y = area.y; y < area.y + area.h; ++y)
        for (int x = area.x; x < area.x + area.w; ++x)
            if (f.at(x, y) == c) {
                x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
            }
    return x1 < 0 ? s3d::Rect{} : s3d::Rect{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

bool sameArea(const s3d::Image& a, const s3d::Image& b, s3d::Rect r) {
    for (int y = r.y; y < r.y + r.h; ++y)
        for (int x = r.x; x < r.x + r.w; ++x)
            if (!(a.at(x, y) == b.at(x, y))) return false;
    return true;
}

// A 1-px frame of colour c along the edge of r.
bool framed(const s3d::Image& f, s3d::Rect r, s3d::Color c) {
    for (int x = r.x; x < r.x + r.w; ++x)
        if (!(f.at(x, r.y) == c) || !(f.at(x, r.y + r.h - 1) == c)) return false;
    for (int y = r.y; y < r.y + r.h; ++y)
        if (!(f.at(r.x, y) == c) || !(f.at(r.x + r.w - 1, y) == c)) return false;
    return true;
}

struct LayoutCase {
    int32_t scale;
    s3d::Rect listOuter, listInner, row0, row9, messageOuter, messageInner;
    s3d::Point messageText, marker;
    s3d::Rect returnButton;
    double pictureScale;
};

const LayoutCase kLayouts[] = {
    {3, {24, 20, 671, 401}, {31, 27, 657, 387}, {37, 33, 645, 26}, {37, 381, 645, 26}, {52, 437, 615, 91},
     {59, 444, 601, 77}, {68, 451}, {621, 516}, {676, 541, 36, 28}, 1.2},
    {2, {16, 13, 447, 267}, {23, 20, 433, 253}, {29, 26, 421, 13}, {29, 253, 421, 13}, {35, 291, 410, 61},
     {42, 298, 396, 47}, {48, 302}, {399, 340}, {451, 360, 24, 19}, 0.8},
};

TEST(TipsList, LayoutAndDrawingAtBothScales) {
    for (const LayoutCase& c : kLayouts) {
        SCOPED_TRACE(c.scale);
        Driver d;
        // Frame 60 is the first without overlay; the marker's bob is 0 px
        // from its 22nd drawing on (frame 81).
        d.keep = {listFrame(81), listFrame(83), listFrame(85)};
        d.at(inputFor(83), [&](auto& in) { in.moveTo(c.row0.x + 5, c.row0.y + 5); });
        d.at(inputFor(85), [&](auto& in) { in.moveTo(c.returnButton.x + 3, c.returnButton.y + 3); });
        d.closeAt = listFrame(86);
        TipsScreen t;
        s3d::Image message;
        s3d::Point picture;
        d.run(archive("tips-layout"), [&] {
            MainState m;
            setUpPass(m, c.scale, {1});
            runTipsScreen(m);
            buildTipsLayout(t, s3d::windowWidth(), s3d::windowHeight());
            message = s3d::Image(s3d::windowWidth(), s3d::windowHeight(), kBackground);
            m.textFont.drawToImage(message, u"Bitte wähle einen Hinweis.",
                                   s3d::Vec2{double(c.messageText.x), double(c.messageText.y)}, kText, 1.3);
            // The picture's opaque part, which is what shows on the background.
            const s3d::Image pic(m.assetArchive.load(u"GerAssets/returnButton.png"));
            int x0 = pic.width(), x1 = -1, y0 = pic.height(), y1 = -1;
            for (int y = 0; y < pic.height(); ++y)
                for (int x = 0; x < pic.width(); ++x)
                    if (pic.at(x, y).a > 0) x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
            picture = s3d::Point{x1 - x0 + 1, y1 - y0 + 1};
        });
        EXPECT_EQ(t.tipListPanel.outer, c.listOuter);
        EXPECT_EQ(t.tipListPanel.inner, c.listInner);
        EXPECT_EQ(t.tipRows[0], c.row0);
        EXPECT_EQ(t.tipRows[9], c.row9);
        EXPECT_EQ(t.tipsMessagePanel.outer, c.messageOuter);
        EXPECT_EQ(t.tipsMessagePanel.inner, c.messageInner);
        EXPECT_EQ(t.returnButton, c.returnButton);

        const s3d::Image& f = d.frames[listFrame(81)];
        ASSERT_FALSE(f.isEmpty());
        // 3-px frame inside the outer edge, 1-px inside the inner one.
        for (const s3d::Rect& outer : {c.listOuter, c.messageOuter}) {
            for (int k = 0; k < 3; ++k)
                EXPECT_TRUE(framed(f, {outer.x + k, outer.y + k, outer.w - 2 * k, outer.h - 2 * k}, kText)) << k;
            EXPECT_EQ(f.at(outer.x + 3, outer.y + 20), kBackground);
            EXPECT_EQ(f.at(outer.x - 1, outer.y + 20), kBackground);
        }
        for (const s3d::Rect& inner : {c.listInner, c.messageInner}) {
            EXPECT_TRUE(framed(f, inner, kText));
            EXPECT_EQ(f.at(inner.x + 1, inner.y + 20), kBackground);
        }
        // The message typed in full at its place.
        const s3d::Rect msgArea{c.messageInner.x + 1, c.messageInner.y + 1, c.messageInner.w - 2,
                                c.marker.y - c.messageInner.y - 1};
        EXPECT_TRUE(sameArea(f, message, msgArea));
        // The marker's top-left corner, above the inner frame's lower line.
        const s3d::Rect marker = boxOf(f, {c.marker.x - 8, c.marker.y - 6, 40, c.messageInner.y + c.messageInner.h - 1 - (c.marker.y - 6)}, kText);
        EXPECT_EQ((s3d::Point{marker.x, marker.y}), c.marker);
        EXPECT_FALSE(framed(f, {c.row0.x - 1, c.row0.y - 1, c.row0.w + 2, c.row0.h + 2}, kText));
        EXPECT_FALSE(framed(f, c.returnButton, kText));

        // Hovered: a frame just outside an unlocked row, and inside the return button.
        EXPECT_TRUE(framed(d.frames[listFrame(83)], {c.row0.x - 1, c.row0.y - 1, c.row0.w + 2, c.row0.h + 2}, kText));
        EXPECT_TRUE(framed(d.frames[listFrame(85)], c.returnButton, kText));
        // The button's picture, centred on its area at its scale.
        const s3d::Rect inside{c.returnButton.x + 1, c.returnButton.y + 1, c.returnButton.w - 2, c.returnButton.h - 2};
        s3d::Rect pic{INT32_MAX, INT32_MAX, 0, 0};
        int x1 = -1, y1 = -1;
        for (int y = inside.y; y < inside.y + inside.h; ++y)
            for (int x = inside.x; x < inside.x + inside.w; ++x)
                if (!(f.at(x, y) == kBackground)) {
                    pic.x = std::min(pic.x, x), pic.y = std::min(pic.y, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
                }
        ASSERT_GE(x1, 0);
        EXPECT_NEAR(x1 - pic.x + 1, picture.x * c.pictureScale, 1.5);
        EXPECT_NEAR(y1 - pic.y + 1, picture.y * c.pictureScale, 1.5);
        EXPECT_NEAR((pic.x + x1 + 1) / 2.0, c.returnButton.center().x, 1.0);
        EXPECT_NEAR((pic.y + y1 + 1) / 2.0, c.returnButton.center().y, 1.0);
    }
}

TEST(TipsList, LockedAndUnlockedRows) {
    // Any non-zero flag unlocks a row here; a locked row reacts to nothing.
    const std::vector<int32_t> flags{1, 0, 2, 0, -1, 0, 0, 7, 0, 0};
    Driver d;
    d.keep = {listFrame(62), listFrame(64)};
    d.at(inputFor(62), [](auto& in) { in.moveTo(300, 80); });   // over locked row 1
    d.at(inputFor(63), [](auto& in) { in.click(300, 80); });
    d.closeAt = listFrame(66);
    s3d::Image expected;
    TipsScreen t;
    d.run(archive("tips-rows"), [&] {
        MainState m;
        setUpPass(m, 3, flags);
        runTipsScreen(m);
        buildTipsLayout(t, 720, 576);
        expected = s3d::Image(720, 576, kBackground);
        const int32_t h = m.textFont.height();
        for (int32_t i = 0; i < 10; ++i) {
            const s3d::Rect& row = t.tipRows[size_t(i)];
            const s3d::Vec2 p{double(row.x + 2), double(row.y - h / 3 + 2)};
            if (flags[size_t(i)] != 0) {
                m.textFont.drawToImage(expected, s3d::toString(i) + u" " + m.tipTitles[size_t(i)], p, kText);
                if (i == 2) m.accentFont.drawToImage(expected, u"   \u266A", p, kText);
            } else {
                m.textFont.drawToImage(expected, s3d::toString(i) + u" verschlossen", p, kText);
            }
        }
    });
    const s3d::Rect inner = t.tipListPanel.inner;
    const s3d::Rect rows{inner.x + 1, inner.y + 1, inner.w - 2, inner.h - 2};
    EXPECT_TRUE(sameArea(d.frames[listFrame(62)], expected, rows));
    EXPECT_TRUE(sameArea(d.frames[listFrame(64)], expected, rows));  // no hover frame, no reader
    for (const std::string& line : d.result.soundLog) EXPECT_EQ(line.find("seChose play"), std::string::npos) << line;
    EXPECT_EQ(formatLockedTip(7), u"7 verschlossen");
}

TEST(TipsList, FadeInIgnoresReturnThenLeavesWithAFade) {
    Driver d;
    d.keepAll = true;
    d.at(inputFor(10), [](auto& in) { in.click(690, 550); });  // during the fade-in: ignored
    d.at(inputFor(80), [](auto& in) { in.click(690, 550); });
    bool returned = false;
    d.run(archive("tips-fade"), [&] {
        MainState m;
        setUpPass(m, 3, {1});
        returned = runTipsScreen(m);
    });
    EXPECT_TRUE(returned);
    const s3d::Point probe{24, 20};  // the list panel's frame
    for (uint64_t k = 1; k <= 59; ++k)
        ASSERT_EQ(d.frames[listFrame(k)].at(probe.x, probe.y), blend(kBackground, int(4 * (60 - k) + 15), kText)) << k;
    EXPECT_EQ(d.frames[listFrame(60)].at(probe.x, probe.y), kText);
    EXPECT_EQ(d.frames[listFrame(79)].at(probe.x, probe.y), kText);  // still the list
    // The click frame 80 is captured; frame 81 is the last of the list, then
    // 59 frames of the capture at alpha 236 down to 4.
    for (uint64_t j = 1; j <= 59; ++j) {
        const s3d::Image& f = d.frames[listFrame(81 + j)];
        ASSERT_EQ(f.at(probe.x, probe.y), blend(kText, int(4 * (60 - j)), kBackground)) << j;
        ASSERT_EQ(f.at(676, 541), blend(kText, int(4 * (60 - j)), kBackground)) << j;  // the hover frame of the click
    }
    EXPECT_EQ(d.result.frames, listFrame(140));
    int stops = 0;
    for (const std::string& line : d.result.soundLog)
        if (line.find("estate.mp3 stop 1") != std::string::npos) {
            ++stops;
            EXPECT_EQ(line.rfind(std::to_string(listFrame(140)) + " ", 0), 0u) << line;
        }
    EXPECT_EQ(stops, 1);
}

TEST(TipsList, FailedFrameStepEndsTheSceneAndStopsTheMusicOnlyInTheLeavingFade) {
    struct Case { const char* what; uint64_t clickFor; int32_t x, y; uint64_t closeAt; bool stopped; };
    const Case cases[] = {
        {"on the list", 80, 690, 550, listFrame(70), false},
        {"in the reader", 61, 300, 40, listFrame(100), false},
        {"in the leaving fade", 80, 690, 550, listFrame(100), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Driver d;
        d.at(inputFor(c.clickFor), [&](auto& in) { in.click(c.x, c.y); });
        d.closeAt = c.closeAt;
        bool returned = false;
        d.run(archive("tips-close"), [&] {
            MainState m;
            setUpPass(m, 3, {1});
            returned = runTipsScreen(m);
        });
        EXPECT_TRUE(returned);   // the pass ends; the program ends at its closing step
        EXPECT_EQ(d.result.frames, c.closeAt);
        int stops = 0;
        for (const std::string& line : d.result.soundLog)
            if (line.find("estate.mp3 stop") != std::string::npos) ++stops;
        EXPECT_EQ(stops, c.stopped ? 1 : 0);
    }
}

TEST(TipsList, RowClickDuringFadeInOpensTheReader) {
    Driver d;
    d.keepAll = true;
    d.at(inputFor(5), [](auto& in) { in.click(300, 40); });  // row 0
    d.closeAt = listFrame(40);
    d.run(archive("tips-early"), [&] {
        MainState m;
        setUpPass(m, 3, {1});
        runTipsScreen(m);
    });
    bool chose = false;
    for (const std::string& line : d.result.soundLog) chose = chose || line == std::to_string(inputFor(5)) + " seChose play 0";
    EXPECT_TRUE(chose);
    // Frame 6 is presented by the reader's first step; its counter is 60 in
    // the 30th reader frame, when only the title and the return button show.
    const s3d::Image& f = d.frames[listFrame(6) + 30];
    EXPECT_EQ(f.at(24, 20), kBackground);
    EXPECT_EQ(f.at(59, 444), kBackground);
    EXPECT_NE(boxOf(f, {37, 20, 200, 40}, kText).w, 0);  // the title at its row
}

TEST(TipsConfig, EntriesGiveTheTipFontSize) {
    struct Case { const char* text; int32_t size3; int32_t size2; };
    const Case cases[] = {
        {"Anzahl\n10\nSchrift\n12\ntag:fin\n99\n", 14, 9},
        {"\nAnzahl\n10\n14\nSchrift\n", 16, 11},    // first line empty: N from the third non-empty line
        {"A\n\n10\n\n\nB\n\n12\n", 14, 9},          // empty lines between the entries are skipped
        {"A\n1\nB\n  0x10 px\n", 19, 12},           // hexadecimal after blanks, stops at the first misfit
        {"A\n1\nB\n010\n", 9, 6},                   // octal
        {"A\n1\nB\nzwölf\n", 0, 0},                  // no number: no font, no wrap width
        {"A\n1\nB\n2147483647\n", 0, 0},             // far too big: no font, no overflow
    };
    for (const Case& c : cases) {
        for (int32_t scale : {3, 2}) {
            SCOPED_TRACE(std::string(c.text) + " at " + std::to_string(scale));
            Driver d;
            TipsScreen t;
            bool ok = false;
            d.run(archive("tips-config", {{"GerAssets/Tips/config.txt", std::string(c.text)}}), [&] {
                MainState m;
                setUpPass(m, scale, {1});
                ok = enterTipsScreen(m, t);
            });
            ASSERT_TRUE(ok);
            const int32_t want = scale == 3 ? c.size3 : c.size2;
            EXPECT_EQ(t.tipTextFont.isEmpty(), want == 0);
            if (want) {
                EXPECT_EQ(t.tipTextFont.size(), want);
                EXPECT_GT(t.tipWrapWidth, 20);
            } else {
                EXPECT_EQ(t.tipWrapWidth, 0);
            }
        }
    }
}

TEST(TipsConfig, MissingFileShowsTheMessageWaitsForAKeyAndEndsTheProgram) {
    s3d::headless::Options o;
    o.archiveFile = archive("tips-noconfig", {{"GerAssets/Tips/config.txt", std::nullopt}});
    o.dir = fixtures::scratchDir("tips-noconfig-dir");
    o.printMessages = false;
    std::filesystem::create_directories(o.dir + "/Save");
    std::ofstream(o.dir + "/Save/savedata.bin", std::ios::binary) << std::string("\1\0\0\0", 4);
    // Past the splash and the title's fade-in, "Hinweise", and a click that cuts the fade-out.
    struct At { uint64_t step; int32_t x, y; };
    for (const At a : {At{1, 5, 5}, At{15, 5, 5}, At{18, 360, 420}, At{20, 5, 5}})
        o.script.push_back({a.step, Type::Click, a.x, a.y});
    s3d::headless::InputEvent key{80, Type::KeyDown};
    key.key = s3d::Key::Space;
    o.script.push_back(key);
    std::map<uint64_t, s3d::Image> frames;
    const auto result = s3d::headless::run(o, Main, [&](s3d::headless::FrameView& v) {
        if (v.step >= 34) frames[v.step] = v.frame;
    });
    ASSERT_TRUE(result.ran);
    ASSERT_EQ(result.messages.size(), 1u);
    EXPECT_EQ(result.messages[0], u"config could not be loaded.");
    EXPECT_EQ(result.frames, 80u);  // the key ends the wait, and Main returns without another step
    for (const auto& [step, f] : frames)
        for (int y = 0; y < f.height(); y += 9)
            for (int x = 0; x < f.width(); x += 9) ASSERT_EQ(f.at(x, y), kBackground) << step;  // no list was drawn
}

}  // namespace
