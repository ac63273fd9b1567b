// Tip 2's note in the gap of its title, measured in presented frames at
// both window scales: on the tips list, in the settled tip reader's title
// and in the unlock announcement. The note's pixels are where the frame
// differs from the same texts drawn without it; they must lie between the
// opening quote's ink and the first letter of "Arisas", with one clear
// column on each side.
#include "game/Endings.hpp"
#include "tests/test_game_endings_scene.hpp"
#include "tests/test_game_tips.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The columns of the gap a title line leaves for the note: the last one
// with ink of the opening quote and the first one with ink of the word
// after the four spaces.
struct Gap {
    int quoteRight = -1;
    int wordLeft = -1;
};

int firstInkColumn(const s3d::Image& img, int from) {
    for (int x = std::max(from, 0); x < img.width(); ++x)
        for (int y = 0; y < img.height(); ++y)
            if (img.at(x, y).a != 0) return x;
    return -1;
}

int lastInkColumn(const s3d::Image& img) {
    for (int x = img.width() - 1; x >= 0; --x)
        for (int y = 0; y < img.height(); ++y)
            if (img.at(x, y).a != 0) return x;
    return -1;
}

// `line` is what the frame's line shows ("2 „    Arisas…" or "„    Arisas…"),
// drawn from x = left.
Gap gapOf(const s3d::Font& font, const s3d::String& line, double left, int width) {
    const size_t quote = line.find(u'\u201E');
    s3d::Image upToQuote(width, 2 * font.height()), whole(width, 2 * font.height());
    font.drawToImage(upToQuote, line.substr(0, quote + 1), s3d::Vec2{left, 0}, s3d::Color(255, 255, 255));
    font.drawToImage(whole, line, s3d::Vec2{left, 0}, s3d::Color(255, 255, 255));
    Gap g;
    g.quoteRight = lastInkColumn(upToQuote);
    g.wordLeft = firstInkColumn(whole, g.quoteRight + 1);
    return g;
}

// The first and last column of `area` where the frame differs from the
// reference; {-1, -1} when nowhere.
std::pair<int, int> differingColumns(const s3d::Image& frame, const s3d::Image& reference, s3d::Rect area) {
    int x0 = -1, x1 = -1;
    for (int y = std::max(area.y, 0); y < std::min(area.y + area.h, frame.height()); ++y)
        for (int x = std::max(area.x, 0); x < std::min(area.x + area.w, frame.width()); ++x)
            if (!(frame.at(x, y) == reference.at(x, y))) {
                if (x0 < 0 || x < x0) x0 = x;
                x1 = std::max(x1, x);
            }
    return {x0, x1};
}

// One measured place: the frame, the same texts without the note, the
// title line's area (its rows, within the list's row), and its gap.
struct Place {
    s3d::Image frame, reference;
    s3d::Rect line;
    Gap gap;
};

void expectNoteInGap(const Place& p, const std::string& where) {
    SCOPED_TRACE(where);
    ASSERT_GE(p.gap.quoteRight, 0);
    ASSERT_GT(p.gap.wordLeft, p.gap.quoteRight);
    const auto [n0, n1] = differingColumns(p.frame, p.reference, p.line);
    ASSERT_GE(n0, 0) << "no note drawn on the title's line";
    EXPECT_GE(n0, p.gap.quoteRight + 2) << "the note touches or covers the opening quote";
    EXPECT_LE(n1, p.gap.wordLeft - 2) << "the note touches or covers \"Arisas\"";
}

int32_t windowHeightAt(int32_t scale) { return 192 * scale; }
int32_t windowWidthAt(int32_t scale) { return 240 * scale; }

// The list, settled, and the reader of tip 2, settled, at `scale`.
std::vector<std::pair<std::string, Place>> listAndReader(int32_t scale) {
    using namespace tipstest;
    std::vector<std::pair<std::string, Place>> places;
    auto measured = [](const MainState& m, s3d::Rect row, s3d::Vec2 at, const s3d::Image& frame) {
        Place p;
        const s3d::String line = u"2 " + m.tipTitles[2];
        p.frame = frame;
        p.reference = s3d::Image(frame.width(), frame.height(), kBackground);
        m.textFont.drawToImage(p.reference, line, at, kText);
        p.line = s3d::Rect{row.x, int(at.y), row.w, m.textFont.height()};
        p.gap = gapOf(m.textFont, line, at.x, frame.width());
        return p;
    };
    {
        // The list past its fade-in (its frame k is presented by step 12 + k), the cursor away from the rows.
        Driver d;
        const uint64_t settled = 12 + 62;
        d.keep = {settled};
        d.closeAt = settled + 2;
        d.run(archive("note-list-" + std::to_string(scale)), [&] {
            MainState m;
            setUpPass(m, scale, {0, 0, 1});
            runTipsScreen(m);
            TipsScreen t;
            buildTipsLayout(t, s3d::windowWidth(), s3d::windowHeight());
            const s3d::Rect row = t.tipRows[2];
            const int32_t h = m.textFont.height();
            places.push_back({"tips list", measured(m, row, s3d::Vec2{double(row.x + 2), double(row.y - h / 3 + 2)},
                                                    d.frames.at(settled))});
        });
    }
    {
        // The reader opened over a captured frame and settled.
        Driver d;
        d.keepAll = true;
        d.run(archive("note-reader-" + std::to_string(scale)), [&] {
            MainState m;
            setUpPass(m, scale, {0, 0, 1});
            TipsScreen t;
            enterTipsScreen(m, t);
            t.selectedTip = 2;
            s3d::requestCapture();
            s3d::frameStep();
            TipReader r;
            startTipReader(r, m, t);
            do {
                s3d::frameStep();
                tipReaderFrame(r, m, t);
            } while (t.tipsCounter > 0);
            const uint64_t step = s3d::frameCount() + 1;
            s3d::frameStep();
            const s3d::Rect row = t.tipRows[2];
            places.push_back({"tip reader", measured(m, row, s3d::Vec2{double(row.x + 2), double(int32_t(r.titleY))},
                                                     d.frames.at(step))});
        });
    }
    return places;
}

// The unlock announcement of tip 2, fully typed, before its fade-out.
Place announcement(int32_t scale) {
    using namespace endings;
    SceneRun run(realArchive(), "note-unlock-" + std::to_string(scale));
    run.scale = scale;
    run.save({0, 1});  // tip 1 known: the first scan finds tip 2
    const s3d::String title = makeTipTitles()[2];
    const uint64_t full = 1 + 2 * (title.size() + 31) + 240 - 59;  // the counted frame j = 60
    Place p;
    run.hook = [&](s3d::headless::FrameView& v) {
        if (v.step != full || !run.game) return;
        const MainState& m = run.game->m;
        const int32_t W = v.frame.width(), H = v.frame.height();
        const s3d::String box = u"    \n" + title + u"\n             ";
        const s3d::RectF region = m.textFont.region(box, 1.0);
        const s3d::Point c{W / 2, H / 2};
        const double x = double(int32_t(c.x - region.w / 2)), y = double(int32_t(c.y - region.h / 2));
        p.frame = v.frame;
        p.reference = s3d::Image(W, H, kBackground);
        m.textFont.drawToImage(p.reference, m.textBox.text, s3d::Vec2{x, y}, kText, 1.3);
        m.textFont.drawToImage(p.reference, box, s3d::Vec2{x, y}, kTipTitle, 1.3);
        p.line = s3d::Rect{0, int(std::floor(y + m.textFont.height() * 1.3 + 0.5)), W, m.textFont.height()};
        p.gap = gapOf(m.textFont, title, x, W);
    };
    run.prepare = [](Game& g) {
        const int32_t week[] = {Doll, Closet, Backpack, TrashCan, Radio};
        for (size_t d = 0; d < 5; ++d) g.dayChoices.slots[d] = week[d];
    };
    run.run([](Game& g) { unlockTips(g); });
    return p;
}

TEST(TipTwoNote, StandsInTheGapAfterTheOpeningQuoteEverywhereAtBothScales) {
    for (int32_t scale : {3, 2}) {
        const std::string at = " at " + std::to_string(windowWidthAt(scale)) + " x " +
                               std::to_string(windowHeightAt(scale));
        for (const auto& [where, place] : listAndReader(scale)) expectNoteInGap(place, where + at);
        const Place unlock = announcement(scale);
        ASSERT_GT(unlock.frame.width(), 0) << "no announcement frame" << at;
        expectNoteInGap(unlock, "unlock announcement" + at);
    }
}

}  // namespace
