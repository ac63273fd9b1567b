// The line reader's rules, word wrap, the automatic-base integer reader,
// and the typewriter box update by update, including one drawn box.
#include "kit/internal.hpp"
#include "kit/headless.hpp"
#include "tests/support/Fixtures.hpp"
#include "text/Number.hpp"
#include "text/TextLines.hpp"
#include "text/Typewriter.hpp"

#include <gtest/gtest.h>

namespace {

using s3d::String;

// Builds small archives from name and content pairs, loads them into line buffers and compares
// pages, cursors and counts with values worked out by hand. Wrapping and number reading are
// checked through tables of inputs and results. The typewriter tests run inside the headless kit,
// where a box is advanced one update at a time and its counters are read directly. The drawing
// tests clear the framebuffer, draw once and measure the bright pixels, so each measurement
// depends on the clearing before it. The thousand-line helper fills a buffer exactly, leaving its
// tail to test what follows a full load.
std::string thousandLines(const char* tail) {
    std::string s;
    for (int i = 0; i < 1000; ++i) s += "l" + std::to_string(i) + "\n";
    return s + tail;
}

TEST(TextLines, ParagraphRulesAndEndMarker) {
    auto archive = fixtures::openArchive({
        {"a.txt", "A\nB\n\nC\ntag:fin\nD\n"},
        {"empty.txt", ""},
        {"fin.txt", "tag:fin and more\nX\n"},
        {"five.txt", "1\n2\n3\n4\n5\n"},
        {"blank.txt", "\n\nfirst\n"},
        {"spaces.txt", "  \nx\n"},
        {"second.txt", "\nE\n"},
        {"crlf.txt", "r1\r\nr2\r\n"},
    }, "lines");
    TextLines t;
    ASSERT_TRUE(t.load(archive, u"a.txt"));
    // Slots are "A", "B", "" and "C". Loading stops at the "tag:fin" line, so "D" is not stored
    // and the marker itself is not counted.
    EXPECT_EQ(t.count, 4);
    EXPECT_EQ(t.getLines(3), u"A\nB");
    // The read stops at the blank in slot 2 with two of three lines taken, then steps over that
    // blank, so the cursor rests on "C".
    EXPECT_EQ(t.cursor, 3);
    EXPECT_EQ(t.getLines(3), u"C");
    EXPECT_EQ(t.getLines(3), u"");
    EXPECT_EQ(t.peekLine(), u"");

    // A second load takes the end marker's slot.
    TextLines two;
    ASSERT_TRUE(two.load(archive, u"a.txt"));
    ASSERT_TRUE(two.load(archive, u"second.txt"));
    EXPECT_EQ(two.count, 6);
    EXPECT_EQ(two.lines[4], u"");
    EXPECT_EQ(two.lines[5], u"E");
    // joinAll ignores the cursor and keeps blank slots, which is why the paragraph breaks survive
    // here although getLines swallows them.
    EXPECT_EQ(two.joinAll(), u"A\nB\n\nC\n\nE\n");

    // Both files load successfully with no lines: one ends at once, the other opens with the
    // marker, which is matched as a prefix, so the words after it do not matter.
    for (const char16_t* p : {u"empty.txt", u"fin.txt"}) {
        TextLines e;
        EXPECT_TRUE(e.load(archive, p));
        EXPECT_EQ(e.count, 0) << s3d::toUtf8(p);
        EXPECT_EQ(e.getLines(3), u"");
    }

    TextLines five;
    five.load(archive, u"five.txt");
    // A paragraph longer than n is cut, not skipped: the cursor stops at slot 3 and the next call
    // carries on with "4", returning two lines because no more are left.
    EXPECT_EQ(five.getLines(3), u"1\n2\n3");
    EXPECT_EQ(five.getLines(3), u"4\n5");
    EXPECT_EQ(five.getLines(0), u"");
    EXPECT_EQ(five.getLines(-1), u"");

    TextLines blank;
    blank.load(archive, u"blank.txt");
    // With a blank under the cursor no line is taken, yet both blanks are skipped. An empty result
    // therefore does not prove that the text has ended.
    EXPECT_EQ(blank.getLines(3), u"");
    EXPECT_EQ(blank.cursor, 2);
    EXPECT_EQ(blank.peekLine(), u"first");
    // The repeated peek shows that the cursor was put back after the first one.
    EXPECT_EQ(blank.peekLine(), u"first");

    TextLines spaces;
    spaces.load(archive, u"spaces.txt");
    EXPECT_EQ(spaces.getLines(3), u"  \nx");  // a line of spaces is not empty

    TextLines crlf;
    crlf.load(archive, u"crlf.txt");
    // Neither carriage return reaches the stored lines, so files with either line ending page
    // alike.
    EXPECT_EQ(crlf.getLines(3), u"r1\nr2");
}

TEST(TextLines, LoadFailuresAndCapacity) {
    // The first two names do exist in the archive, so their refusal below comes from the exact,
    // case-sensitive ".txt" ending and not from a missing entry.
    auto archive = fixtures::openArchive({
        {"x.TXT", "a\n"},
        {"x.txt ", "a\n"},
        {"k.txt", thousandLines("tag:fin\n")},
        {"k2.txt", thousandLines("")},
        {"k3.txt", thousandLines("extra\n")},
        {"k4.txt", thousandLines("\nextra\n")},
        {"one.txt", "z\n"},
    }, "cap");
    TextLines t;
    EXPECT_FALSE(t.load(archive, u"x.TXT"));
    EXPECT_FALSE(t.load(archive, u"x.txt "));
    EXPECT_FALSE(t.load(archive, u"missing.txt"));
    EXPECT_EQ(t.count, 0);
    struct Case { const char16_t* path; bool ok; };
    for (Case c : {Case{u"k.txt", true}, Case{u"k2.txt", true}, Case{u"k3.txt", false}, Case{u"k4.txt", true}}) {
        TextLines k;
        EXPECT_EQ(k.load(archive, c.path), c.ok) << s3d::toUtf8(c.path);
        // A load that reports failure for a surplus line still keeps the 1000 lines it read.
        EXPECT_EQ(k.count, 1000);
        EXPECT_EQ(k.lines[999], u"l999");
        EXPECT_FALSE(k.load(archive, u"one.txt"));  // full: not even opened
    }
}

TEST(TextLines, PagesOfWholeParagraphs) {
    auto archive = fixtures::openArchive({{"ten.txt", "1\n2\n3\n\n4\n5\n\n6\n7\n8\n9\n10\n"}}, "part");
    TextLines t;
    t.load(archive, u"ten.txt");
    ASSERT_EQ(t.count, 12);  // 10 text lines and 2 blanks
    TextLines copy = t;
    // 12 / 13 is 0 lines per page, so the call returns before it touches the cursor.
    EXPECT_EQ(copy.getPart(13), u"");
    EXPECT_EQ(copy.cursor, 0);
    // per = 4: a page takes paragraphs until 4 slots are consumed.
    EXPECT_EQ(copy.getPart(3), u"1\n2\n3\n\n");
    // Slots 4 to 6 give "4", "5" and a blank, which is 3 consumed and still under 4, so another
    // paragraph is taken. It is capped at 4 lines, which ends the page after 7 slots and leaves
    // "10" for the next.
    EXPECT_EQ(copy.getPart(3), u"4\n5\n\n6\n7\n8\n9\n\n");
    EXPECT_EQ(copy.getPart(3), u"10\n");
    EXPECT_EQ(t.cursor, 0);  // the copy pages on its own
    EXPECT_EQ(TextLines().getPart(0), u"");
}

TEST(Wrap, Cases) {
    struct Case { const char16_t* in; int32_t width; const char16_t* out; };
    const Case cases[] = {
        {u"", 5, u""},
        {u"abc", 0, u""},
        {u"abc", -1, u""},
        {u"a", 1, u"a"},
        {u"aaaa bbb", 4, u"aaaa\nbbb"},
        {u"ab cd", 2, u"ab\ncd"},
        {u"a b", 5, u"a b"},
        {u"abcd ", 2, u"abcd "},
        {u"ab\ncd ef", 3, u"ab\ncd\nef"},
        {u"a b c ", 1, u"a\nb\nc "},
        {u"aa  bb", 2, u"aa\n bb"},
        {u"aa  bb", 1, u"aa\n\nbb"},
    };
    // In "aa  bb" at width 2 the first space becomes the break and the second opens the next line;
    // at width 1 that second space is already far enough along to break again, giving an empty
    // line. Trailing spaces stay because the last character is not tested.
    for (const auto& c : cases) EXPECT_EQ(wrapText(c.in, c.width), c.out) << s3d::toUtf8(c.in) << " @" << c.width;
}

TEST(Number, AutomaticBase) {
    struct Case { const char16_t* in; int32_t v; };
    const Case cases[] = {
        {u"12", 12}, {u"  -7x", -7}, {u"+3", 3}, {u"010", 8}, {u"0x10", 16}, {u"0X1f", 31}, {u"09", 0},
        {u"0x", 0}, {u"stop", 0}, {u"", 0}, {u" 30", 30}, {u"99999999999", INT32_MAX}, {u"-99999999999", INT32_MIN},
    };
    // In "09" the leading zero selects octal, where 9 is no digit, so reading ends at 0. "0x" has
    // no hexadecimal digit after it, so it too is read as octal and stops at the x.
    for (const auto& c : cases) EXPECT_EQ(readInteger(c.in), c.v) << s3d::toUtf8(c.in);
}

// Runs updates of a box without a font (nothing is drawn) and records the visible text.
std::vector<String> visibleAfterUpdates(TypewriterBox& box, int updates) {
    std::vector<String> seen;
    s3d::Font none;
    for (int i = 0; i < updates; ++i) {
        box.update(none, s3d::Point{0, 0}, s3d::Color(), false);
        // Recorded after the update, so entry i holds the state after update i + 1, with any step
        // back for a line-end hold already applied.
        seen.push_back(box.visibleText());
    }
    return seen;
}

TEST(Typewriter, TimingPausesAndRefusals) {
    s3d::headless::run({}, [] {
        TypewriterBox box;
        EXPECT_TRUE(box.setText(u"ab"));
        auto seen = visibleAfterUpdates(box, 5);
        // At 2 updates per character shown runs 1, 2, 3, 4 and then stays at 4, which gives 0, 1,
        // 1, 2 and 2 visible characters.
        EXPECT_EQ(seen, (std::vector<String>{u"", u"a", u"a", u"ab", u"ab"}));

        TypewriterBox br;
        ASSERT_TRUE(br.setText(u"a\nb"));
        EXPECT_FALSE(br.setText(u"other"));  // still typing: refused, old text kept
        EXPECT_EQ(br.text, u"a\nb");
        // Update 4 reaches the line break and is held for 12 updates. Update 16 passes, but update
        // 17 still ends on the break because shown / speed is 2 for both 4 and 5, so a second hold
        // of 12 follows. That makes 6 + 24 = 30 updates.
        seen = visibleAfterUpdates(br, 30);
        EXPECT_EQ(seen[2], u"a");
        EXPECT_EQ(br.pauseCounter, 0);
        EXPECT_EQ(seen[28], u"a\n");
        EXPECT_EQ(seen[29], u"a\nb");        // b at the 30th instead of the 6th
        EXPECT_TRUE(br.setText(u"next"));

        // clear in the middle of a hold keeps the counter: the next hold is shorter.
        TypewriterBox held;
        held.setText(u"a\nb");
        // Updates 4 to 8 are all spent in the first hold, so the counter stands at 5 when the box
        // is cleared.
        visibleAfterUpdates(held, 8);
        const int32_t counter = held.pauseCounter;
        EXPECT_GT(counter, 0);
        held.clear();
        EXPECT_EQ(held.pauseCounter, counter);
        EXPECT_TRUE(held.setText(u""));
        // An empty text has length 0 and counts as complete without a single update.
        EXPECT_TRUE(held.fullyShown());
    });
}

TEST(Typewriter, ClickCompletesAndMarkerWaits) {
    s3d::headless::Options opt;
    s3d::headless::run(opt, [] {
        TypewriterBox box;
        box.marker = s3d::Polygon({{0, 0}, {20, 0}, {10, 10}});
        box.setText(u"hello");
        s3d::Font none;
        box.update(none, {0, 0}, s3d::Color(), false);
        box.drawMarker({0, 0}, s3d::Color());
        EXPECT_EQ(box.blink, 0);            // typing: the marker neither draws nor advances
        s3d::frameStep();                    // the script clicks after step 1
        box.update(none, {0, 0}, s3d::Color(), false);
        EXPECT_EQ(box.shown, 9);            // speed * length - 1
        // The click is handled after drawing and leaves shown one short of the end: 9 / 2 is 4
        // characters. The following update adds the last step and draws the whole word.
        EXPECT_EQ(box.visibleText(), u"hell");
        box.update(none, {0, 0}, s3d::Color(), false);
        EXPECT_EQ(box.visibleText(), u"hello");
        box.drawMarker({0, 0}, s3d::Color());
        EXPECT_EQ(box.blink, 1);
        // A click once shown >= speed * length - 1 changes nothing.
        s3d::frameStep();
        s3d::frameStep();
        const int32_t before = box.shown;
        box.update(none, {0, 0}, s3d::Color(), false);
        EXPECT_EQ(box.shown, before);
    }, [](s3d::headless::FrameView& v) {
        // The click at step 1 meets a text that is still typing, the one at step 3 a finished
        // text. The position is irrelevant to the box, which asks just whether the left button was
        // clicked.
        if (v.step == 1 || v.step == 3) v.input.click(5, 5);
    });
}

TEST(Typewriter, DrawsCentredAndLeftAligned) {
    s3d::headless::run({}, [] {
        s3d::setWindowSize(720, 576);
        s3d::FileArchive dejavu;
        std::vector<uint8_t> bytes;
        {
            const std::string font = fixtures::readFile("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
            ASSERT_FALSE(font.empty());
            s3d::registerFont(s3d::ArchivedFileReader(u"DejaVuSans.ttf",
                std::make_shared<const std::vector<uint8_t>>(font.begin(), font.end())));
        }
        s3d::Font font(11, u"DejaVu Sans");
        ASSERT_FALSE(font.isEmpty());
        // Returns the smallest rectangle around pixels whose red exceeds 128. The limits start
        // inverted so that the first bright pixel sets them; without any ink the width and height
        // come out negative. Faint glyph edges fall below the threshold, hence the tolerances in
        // the checks.
        auto inkBox = [] {
            const s3d::Image& fb = s3d::detail::framebuffer();
            s3d::Rect box{10000, 10000, 0, 0};
            int x1 = -1, y1 = -1;
            for (int y = 0; y < fb.height(); ++y)
                for (int x = 0; x < fb.width(); ++x)
                    if (fb.at(x, y).r > 128) {
                        box.x = std::min(box.x, x); box.y = std::min(box.y, y);
                        x1 = std::max(x1, x); y1 = std::max(y1, y);
                    }
            box.w = x1 - box.x + 1; box.h = y1 - box.y + 1;
            return box;
        };
        TypewriterBox box;
        box.setText(u"Soll ich das Radio wählen?");
        // Marks the text as fully typed, so the next update draws all of it without advancing.
        box.shown = box.speed * int32_t(box.text.size());
        s3d::detail::framebuffer().fill(s3d::Color(0, 0, 0, 255));
        box.update(font, {360, 100}, s3d::Color(255, 255, 255, 255), true);
        const s3d::Rect centred = inkBox();
        const s3d::Rect region = box.region(font, {360, 100});
        EXPECT_NEAR(centred.x + centred.w / 2.0, 360, 3);
        EXPECT_GE(centred.x, region.x);
        EXPECT_LE(centred.x + centred.w, region.x + region.w + 1);
        EXPECT_GE(centred.y, region.y);
        s3d::detail::framebuffer().fill(s3d::Color(0, 0, 0, 255));
        box.update(font, {50, 200}, s3d::Color(255, 255, 255, 255), false);
        const s3d::Rect left = inkBox();
        EXPECT_NEAR(left.x, 50, 2);
        EXPECT_GE(left.y, 200);
        EXPECT_LT(left.y, 200 + font.height());

        // While typing, the centred text stays anchored on the whole text's rectangle.
        box.shown = box.speed * 4;
        s3d::detail::framebuffer().fill(s3d::Color(0, 0, 0, 255));
        box.update(font, {360, 100}, s3d::Color(255, 255, 255, 255), true);
        EXPECT_EQ(inkBox().x, centred.x);
        EXPECT_LT(inkBox().w, centred.w / 2);

        // Lines are drawn 1.3 line heights apart, while the region counts 1.0.
        TypewriterBox two;
        two.setText(u"I\nI");
        // Completing the text also keeps the inner line break from starting a hold, since the
        // visible part is no longer shorter than the text.
        two.shown = two.speed * 3;
        s3d::detail::framebuffer().fill(s3d::Color(0, 0, 0, 255));
        two.update(font, {50, 200}, s3d::Color(255, 255, 255, 255), false);
        const s3d::Rect both = inkBox();
        // Measures a single "I" at the same place. Both drawings use the same glyph, so the
        // difference in ink height is exactly the distance between two lines.
        const s3d::Rect one = [&] {
            TypewriterBox first;
            first.setText(u"I");
            first.shown = 2;
            s3d::detail::framebuffer().fill(s3d::Color(0, 0, 0, 255));
            first.update(font, {50, 200}, s3d::Color(255, 255, 255, 255), false);
            return inkBox();
        }();
        EXPECT_NEAR(both.h - one.h, font.height() * 1.3, 1.0);
        EXPECT_EQ(two.region(font, {0, 0}).h, 2 * font.height());
    });
}

TEST(Typewriter, MarkerBobsOverItsCycle) {
    s3d::headless::run({}, [] {
        s3d::setWindowSize(200, 100);
        TypewriterBox box;
        box.marker = s3d::Polygon({{0, 0}, {6, 0}, {6, 4}, {0, 4}});
        // blink -> downward offset in pixels
        const std::pair<int32_t, int32_t> cases[] = {{0, 3}, {1, 2}, {10, 2}, {11, 1}, {20, 1}, {21, 0},
                                                     {39, 0}, {40, 1}, {49, 1}, {50, 2}, {59, 2}};
        // The box has no text and so counts as fully shown, which lets the marker draw at once.
        // The offset is |blink - 30| / 10 in whole numbers: 20 gives 10 / 10 = 1, while 21 gives 9
        // / 10 = 0.
        for (auto [blink, offset] : cases) {
            box.blink = blink;
            s3d::Image& fb = s3d::detail::framebuffer();
            fb.fill(s3d::Color(0, 0, 0, 255));
            box.drawMarker({20, 30}, s3d::Color(255, 255, 255, 255));
            int top = -1;
            // Column 22 crosses the marker, which spans 6 pixels from x = 20, so the first bright
            // row is its top edge.
            for (int y = 0; y < fb.height() && top < 0; ++y)
                if (fb.at(22, y).r > 128) top = y;
            EXPECT_EQ(top, 30 + offset) << "blink " << blink;
            EXPECT_EQ(box.blink, (blink + 1) % 60);
        }
    });
}

}  // namespace
