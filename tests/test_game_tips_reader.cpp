// The tip reader run headless: its layout at both scales, the opening
// (the captured list's alphas, the title's glide, the underline and the
// text fading in), scrolling by wheel, arrows and thumb within its limits,
// a short text, tip 2's note, a missing tip file, the return fade and a
// failed frame step.
#include "tests/test_game_tips.hpp"

#include "game/Helpers.hpp"

#include <cmath>

namespace {

using namespace tipstest;

// Fixture tips: 5 is long (scrollable), 6 is short, 4 is missing.
std::string readerArchive(const std::string& tag) {
    std::string lines;
    for (int i = 0; i < 90; ++i) lines += "Zeile " + std::to_string(i) + " des langen Hinweises.\n";
    return archive(tag, {{"GerAssets/Tips/5.txt", lines},
                         {"GerAssets/Tips/6.txt", std::string("Kurz.")},
                         {"GerAssets/Tips/4.txt", std::nullopt}});
}

const s3d::Rect kCaptureMark{300, 300, 10, 10};   // drawn into the captured "list"

// A reader over a captured frame, driven frame by frame inside a run.
struct Reader {
    Driver& d;
    MainState m;
    TipsScreen t;
    TipReader r;
    int32_t W = 0, H = 0;

    Reader(Driver& driver, int32_t scale, int32_t tip) : d(driver) {
        setUpPass(m, scale, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1});
        enterTipsScreen(m, t);
        W = s3d::windowWidth(), H = s3d::windowHeight();
        t.selectedTip = tip;
        s3d::fillRect(kCaptureMark, kText);
        s3d::requestCapture();
        s3d::frameStep();
        startTipReader(r, m, t);
    }
    // One reader frame with the input `in` set before it; returns the step that presents it.
    uint64_t frame(std::function<void(s3d::headless::InputControl&)> in = nullptr) {
        if (in) d.then(std::move(in));
        s3d::frameStep();
        tipReaderFrame(r, m, t);
        return s3d::frameCount() + 1;
    }
    void settle() {
        while (t.tipsCounter > 0) frame();
    }
    int32_t maxOffset() const { return int32_t(r.tipTexture.height() - r.visibleHeight); }
};

// A presented frame, taken right after the reader frame that drew it.
s3d::Image presented(Driver& d, uint64_t step) {
    s3d::frameStep();
    return d.frames.at(step);
}

bool allBackground(const s3d::Image& f, s3d::Rect r) {
    for (int y = r.y; y < r.y + r.h; ++y)
        for (int x = r.x; x < r.x + r.w; ++x)
            if (!(f.at(x, y) == kBackground)) return false;
    return true;
}

struct LayoutCase {
    int32_t scale;
    s3d::Rect up, down, bar, hit;
    double s, V;
    int32_t thumbLeft, thumbRight, thumbHeight;
    double finalTitleY;
    int32_t underlineY, textTop;
};

TEST(TipReader, LayoutAtBothScales) {
    const LayoutCase cases[] = {
        {3, {662, 46, 36, 28}, {662, 506, 36, 28}, {662, 84, 36, 411}, {662, 66, 36, 446}, 7, 489.6, 674, 686, 38,
         11.55, 45, 50},
        {2, {441, 30, 24, 19}, {441, 337, 24, 19}, {441, 56, 24, 274}, {441, 44, 24, 297}, 4, 326.4, 449, 457, 25,
         0.33 * 28, 36, 40},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.scale);
        Driver d;
        d.keepAll = true;
        d.run(readerArchive("reader-layout"), [&] {
            Reader rd(d, c.scale, 5);
            EXPECT_EQ(rd.r.scrollArrows[0], c.up);
            EXPECT_EQ(rd.r.scrollArrows[1], c.down);
            EXPECT_EQ(rd.r.scrollBar, c.bar);
            EXPECT_EQ(rd.r.scrollBarHitArea, c.hit);
            EXPECT_DOUBLE_EQ(rd.r.visibleHeight, c.V);
            const std::vector<s3d::Vec2> up{{-c.s, c.s - 1}, {c.s, c.s - 1}, {0, -c.s}};
            const std::vector<s3d::Vec2> down{{-c.s, 1 - c.s}, {c.s, 1 - c.s}, {0, c.s}};
            EXPECT_EQ(rd.r.upArrowShape.points(), up);
            EXPECT_EQ(rd.r.downArrowShape.points(), down);
            ASSERT_TRUE(tipIsScrollable(rd.r));
            rd.settle();
            EXPECT_NEAR(rd.r.titleY, c.finalTitleY, 1e-9);

            // Drag the thumb to the bar's middle and look at it, dragged.
            const int32_t midY = c.bar.y + c.bar.h / 2;
            rd.frame([&](auto& in) { in.moveTo(c.bar.x + 5, midY); in.setLeft(true); });
            const uint64_t step = rd.frame();
            const s3d::Image f = presented(d, step);
            const int32_t o = int32_t(c.bar.h * rd.r.scrollOffset / (rd.r.tipTexture.height() - c.V));
            const int32_t top = c.bar.y - rd.H / 30 + o;
            const int32_t mid = top + c.thumbHeight / 2;
            EXPECT_EQ(f.at(c.thumbLeft, mid), kHighlight);
            EXPECT_EQ(f.at(c.thumbRight - 1, mid), kHighlight);
            EXPECT_EQ(f.at(c.thumbLeft - 1, mid), kBackground);
            EXPECT_EQ(f.at(c.thumbRight, mid), kBackground);
            EXPECT_EQ(f.at(c.thumbLeft, top), kHighlight);
            EXPECT_EQ(f.at(c.thumbLeft, top + c.thumbHeight - 1), kHighlight);
            EXPECT_EQ(f.at(c.thumbLeft, top - 1), kBackground);
            EXPECT_EQ(f.at(c.thumbLeft, top + c.thumbHeight), kBackground);

            // The underline and the text's top-left corner.
            const s3d::Rect& row = rd.t.tipRows[5];
            EXPECT_NE(f.at(row.x + 100, c.underlineY), kBackground);
            EXPECT_EQ(f.at(row.x + 100, c.underlineY - 3), kBackground);
            int checked = 0;
            for (int y = 0; y < 40 && checked < 30; ++y)
                for (int x = 0; x < 200 && checked < 30; ++x)
                    if (rd.r.tipImage.at(x, y + rd.r.scrollOffset).a == 255) {
                        EXPECT_EQ(f.at(row.x + 2 + x, c.textTop + y), kText) << x << "," << y;
                        ++checked;
                    }
            EXPECT_EQ(checked, 30);
        });
    }
}

TEST(TipReader, OpeningFadesTheListGlidesTheTitleAndFadesInTheText) {
    Driver d;
    d.keepAll = true;
    d.run(readerArchive("reader-opening"), [&] {
        Reader rd(d, 3, 5);
        const s3d::Rect& row = rd.t.tipRows[5];
        const double a = double(row.y - rd.m.textFont.height() / 3 + 2);
        double lastY = a;
        for (int32_t n = 1; n <= 90; ++n) {
            const uint64_t step = rd.frame();
            const int32_t c = rd.t.tipsCounter;
            ASSERT_EQ(c, 90 - n);
            const s3d::Image f = presented(d, step);
            const s3d::Color mark = f.at(kCaptureMark.x + 2, kCaptureMark.y + 2);
            if (c > 60) {
                ASSERT_EQ(mark, blend(kText, 8 * c - 480, kBackground)) << c;
            } else if (c >= 12) {
                ASSERT_EQ(mark, kBackground) << c;
            }
            if (c >= 40) {
                ASSERT_EQ(rd.r.titleY, a) << c;
            } else {
                ASSERT_LT(rd.r.titleY, lastY) << c;
                lastY = rd.r.titleY;
            }
            // The underline grows from c = 11; the arrows fade in with the text.
            // (From 39 to 12 the gliding title crosses the underline's rows.)
            const bool underline = !allBackground(f, {row.x + 2, 43, 10, 4});
            if (c >= 40 || c < 12) {
                ASSERT_EQ(underline, c < 12) << c;
            }
            if (c < 12) {
                const int32_t end = int32_t(row.x + row.w * (1 - c / 13.0));
                ASSERT_NE(f.at(end - 2, 45), kBackground) << c;
                ASSERT_EQ(f.at(end + 2, 45), kBackground) << c;
                const s3d::Color arrow = f.at(680, 520);   // the down arrow's middle: drawn twice
                ASSERT_EQ(arrow, blend(kText, 125 - 10 * c, blend(kText, 125 - 10 * c, kBackground))) << c;
            }
        }
        EXPECT_DOUBLE_EQ(rd.r.titleY, 0.33 * 35);
        rd.frame();
        EXPECT_EQ(rd.t.tipsCounter, 0);   // stays at 0
    });
}

TEST(TipReader, ScrollingStaysWithinItsLimits) {
    for (int32_t scale : {3, 2}) {
        SCOPED_TRACE(scale);
        Driver d;
        d.run(readerArchive("reader-scroll"), [&] {
            Reader rd(d, scale, 5);
            rd.settle();
            const int32_t max = rd.maxOffset();
            const int32_t unit = 20 * scale;
            ASSERT_GT(max, 3 * unit);
            auto wheel = [&](int32_t amount) { rd.frame([=](auto& in) { in.wheel(amount); }); };
            wheel(1);
            EXPECT_EQ(rd.r.scrollOffset, unit);
            wheel(1);
            EXPECT_EQ(rd.r.scrollOffset, 2 * unit);
            wheel(-1);
            EXPECT_EQ(rd.r.scrollOffset, unit);
            wheel(-100);
            EXPECT_EQ(rd.r.scrollOffset, 0);
            wheel(1000);
            EXPECT_EQ(rd.r.scrollOffset, max);
            // The last visible row is the texture's last.
            EXPECT_LE(rd.r.scrollOffset + rd.r.visibleHeight, rd.r.tipTexture.height());

            // Arrows: 5 px per held frame, clamped at the end.
            const s3d::Point up = rd.r.scrollArrows[0].center(), down = rd.r.scrollArrows[1].center();
            rd.frame([=](auto& in) { in.moveTo(up.x, up.y); in.setLeft(true); });
            rd.frame();
            rd.frame();
            EXPECT_EQ(rd.r.scrollOffset, max - 15);
            rd.frame([=](auto& in) { in.moveTo(down.x, down.y); });
            EXPECT_EQ(rd.r.scrollOffset, max - 10);
            rd.frame();
            rd.frame();
            rd.frame();
            EXPECT_EQ(rd.r.scrollOffset, max);
            rd.frame([](auto& in) { in.setLeft(false); });
            wheel(-100);

            // The thumb: a click on the up arrow's lower edge, inside the hit
            // area above the bar, starts a drag at the start of the text.
            const s3d::Rect bar = rd.r.scrollBar;
            const int32_t edgeY = rd.r.scrollArrows[0].y + rd.r.scrollArrows[0].h - 1;
            ASSERT_TRUE(rd.r.scrollBarHitArea.contains({bar.x + 3, edgeY}));
            rd.frame([=](auto& in) { in.moveTo(bar.x + 3, edgeY); in.setLeft(true); });
            EXPECT_TRUE(rd.r.thumbDragged);
            EXPECT_EQ(rd.r.scrollOffset, 0);
            const double span = rd.r.tipTexture.height() - rd.r.visibleHeight;
            rd.frame([=](auto& in) { in.moveTo(bar.x + 3, bar.y + 100); in.setLeft(true); in.wheel(50); });
            EXPECT_EQ(rd.r.scrollOffset, int32_t(100 * span / bar.h));   // the wheel does nothing meanwhile
            rd.frame([=](auto& in) { in.moveTo(bar.x + 30, bar.y + bar.h + 200); });   // anywhere while held
            EXPECT_EQ(rd.r.scrollOffset, max);
            rd.frame([=](auto& in) { in.moveTo(bar.x + 3, bar.y + 10); in.setLeft(false); });
            EXPECT_FALSE(rd.r.thumbDragged);
            EXPECT_EQ(rd.r.scrollOffset, max);
            // A click below the bar, still in the hit area, drags to the end.
            const int32_t belowY = bar.y + bar.h + 2;
            ASSERT_TRUE(rd.r.scrollBarHitArea.contains({bar.x + 3, belowY}));
            wheel(-100);
            rd.frame([=](auto& in) { in.moveTo(bar.x + 3, belowY); in.setLeft(true); });
            EXPECT_EQ(rd.r.scrollOffset, max);
        });
    }
}

TEST(TipReader, HugeAmountsFromTheInputScriptStopAtTheEnds) {
    // Wheel amounts far beyond any real wheel, whose step of wheel * scale * 10
    // no longer fits in 32 bits, each held for a stretch of steps; then a
    // thumb dragged to cursor heights at both ends of int32.
    const int32_t amounts[] = {2147483647, -2147483647 - 1, 71582789, -71582789, 2147483647};
    const int32_t heights[] = {2147483647, -2147483647 - 1};
    const uint64_t from = 200, span = 20, dragFrom = from + std::size(amounts) * span;
    for (int32_t scale : {3, 2}) {
        SCOPED_TRACE(scale);
        const int32_t barX = scale == 3 ? 662 : 441, barY = scale == 3 ? 84 : 56;   // scrollBar's top-left
        std::string text = "# huge amounts\n";
        for (size_t k = 0; k < std::size(amounts); ++k)
            for (uint64_t f = from + k * span; f < from + (k + 1) * span; ++f)
                text += std::to_string(f) + " wheel " + std::to_string(amounts[k]) + "\n";
        text += std::to_string(dragFrom) + " press left " + std::to_string(barX + 5) + " " + std::to_string(barY) + "\n";
        for (size_t k = 0; k < std::size(heights); ++k)
            text += std::to_string(dragFrom + 1 + k * span) + " move " + std::to_string(barX + 5) + " " +
                    std::to_string(heights[k]) + "\n";
        Driver d;
        std::string error;
        ASSERT_TRUE(s3d::headless::parseInputScript(text, d.script, error)) << error;
        d.run(readerArchive("reader-huge"), [&] {
            Reader rd(d, scale, 5);
            rd.settle();
            ASSERT_LT(s3d::frameCount(), from);
            while (s3d::frameCount() + 1 < from) rd.frame();   // the next reader frame sees step `from`'s input
            for (size_t k = 0; k < std::size(amounts); ++k) {
                for (uint64_t n = 0; n < span; ++n) {
                    rd.frame();
                    ASSERT_EQ(rd.r.scrollOffset, amounts[k] > 0 ? rd.maxOffset() : 0) << amounts[k] << " " << n;
                }
            }
            rd.frame();
            ASSERT_TRUE(rd.r.thumbDragged);
            EXPECT_EQ(rd.r.scrollOffset, 0);
            for (size_t k = 0; k < std::size(heights); ++k) {
                for (uint64_t n = 0; n < span; ++n) {
                    rd.frame();
                    ASSERT_EQ(rd.r.scrollOffset, heights[k] > 0 ? rd.maxOffset() : 0) << heights[k] << " " << n;
                }
            }
        });
    }
}

TEST(TipReader, ShortTextMissingFileAndTipTwo) {
    Driver d;
    d.keepAll = true;
    d.run(readerArchive("reader-texts"), [&] {
        {
            Reader rd(d, 3, 6);   // short: no arrows, no thumb, no scrolling
            rd.settle();
            EXPECT_FALSE(tipIsScrollable(rd.r));
            rd.frame([](auto& in) { in.wheel(5); });
            const uint64_t step = rd.frame([](auto& in) { in.moveTo(680, 520); in.setLeft(true); });
            EXPECT_EQ(rd.r.scrollOffset, 0);
            const s3d::Image f = presented(d, step);
            EXPECT_TRUE(allBackground(f, {650, 50, 60, 485}));   // below the underline's end
            EXPECT_FALSE(allBackground(f, {39, 50, 100, 20}));   // the text
        }
        {
            Reader rd(d, 3, 4);   // missing: title and underline, no text
            EXPECT_EQ(rd.r.tipText, u"");
            EXPECT_FALSE(tipIsScrollable(rd.r));
            rd.settle();
            const uint64_t step = rd.frame();
            const s3d::Image f = presented(d, step);
            EXPECT_FALSE(allBackground(f, {39, 0, 200, 20}));    // the title
            EXPECT_FALSE(allBackground(f, {39, 43, 600, 4}));    // the underline
            EXPECT_TRUE(allBackground(f, {0, 48, 650, 480}));
        }
        {
            Reader rd(d, 3, 2);   // the note, in the accent font, at the text's top left
            EXPECT_EQ(rd.r.tipText.substr(0, 3), u"   ");
            EXPECT_NE(rd.r.tipText[3], u' ');
            const s3d::String raw = s3d::TextReader(rd.m.assetArchive.load(u"GerAssets/Tips/2.txt")).readAll();
            EXPECT_EQ(rd.r.tipImage.height(),
                      int32_t(rd.t.tipTextFont.region(wrapText(raw, rd.t.tipWrapWidth), 1.3).h));
            s3d::Image note(rd.W, 40);
            rd.m.accentFont.drawToImage(note, u"\u266A", s3d::Vec2{0, 0}, kText, 1.3);
            int notePixels = 0;
            for (int y = 0; y < 40; ++y)
                for (int x = 0; x < 40; ++x)
                    if (note.at(x, y).a >= 100) {
                        ++notePixels;
                        EXPECT_GE(rd.r.tipImage.at(x, y).a, 100) << x << "," << y;
                    }
            EXPECT_GT(notePixels, 3);
        }
    });
}

TEST(TipReader, ReturnFadesOutAndTheListFadesInAgain) {
    Driver d;
    d.keepAll = true;
    // List frame k is presented by step 12 + k; a click on row 0 in frame 61
    // opens the reader in frame 62, whose first step presents that frame.
    const uint64_t opened = 12 + 62;                    // reader frame n is presented by opened + n
    d.at(12 + 61 - 1, [](auto& in) { in.click(300, 40); });
    d.at(opened + 5 - 1, [](auto& in) { in.click(690, 550); });   // the return button, during the opening
    d.closeAt = opened + 6 + 29 + 3;
    d.run(readerArchive("reader-return"), [&] {
        MainState m;
        setUpPass(m, 3, {1});
        runTipsScreen(m);
    });
    // Reader frame 5 is captured; frame 6 starts the return, then 29 frames
    // of the capture at 8 k, k = 29 .. 1.
    const s3d::Color hoverFrame = d.frames.at(opened + 5).at(676, 541);
    EXPECT_EQ(hoverFrame, kText);
    for (int32_t k = 29; k >= 1; --k) {
        const s3d::Image& f = d.frames.at(opened + 6 + uint64_t(30 - k));
        ASSERT_EQ(f.at(676, 541), blend(kText, 8 * k, kBackground)) << k;
        // The list still showed at 200 in the captured reader frame (counter 85).
        ASSERT_EQ(f.at(24, 20), blend(blend(kText, 200, kBackground), 8 * k, kBackground)) << k;
    }
    // Back on the list: the whole window covered, then the fade-in from 251.
    const s3d::Image& covered = d.frames.at(opened + 6 + 30);
    EXPECT_TRUE(allBackground(covered, {0, 0, 720, 576}));
    EXPECT_EQ(d.frames.at(opened + 6 + 31).at(24, 20), blend(kBackground, 251, kText));
}

TEST(TipReader, FailedFrameStepEndsTheReaderAtOnce) {
    Driver d;
    d.closeAt = 30;
    bool result = true;
    int32_t selected = -1;
    d.run(readerArchive("reader-close"), [&] {
        MainState m;
        setUpPass(m, 3, {1});
        TipsScreen t;
        enterTipsScreen(m, t);
        t.selectedTip = 0;
        s3d::requestCapture();
        s3d::frameStep();
        result = runTipReader(m, t);
        selected = t.selectedTip;
    });
    EXPECT_FALSE(result);
    EXPECT_EQ(selected, 0);
    EXPECT_EQ(d.result.frames, 30u);
}

}  // namespace
