// The cut-scene player against small scripts: timing of picture lines,
// stops with and without a hold line, numbers in automatic base, and what
// is drawn.
#include "cutscene/MyMovie.hpp"
#include "kit/internal.hpp"
#include "tests/support/Fixtures.hpp"

#include <gtest/gtest.h>

namespace {

// A 2 x 2 PNG of one colour, as bytes.
std::string png(s3d::Color c, int w = 2, int h = 2) {
    // savePng writes to a path, so the picture goes through a scratch file and is read back as the
    // bytes an archive entry takes.
    const std::string file = fixtures::scratchDir("png") + "/p.png";
    s3d::Image(w, h, c).savePng(file);
    return fixtures::readFile(file);
}

// Runs updates and records, after each, the picture's centre colour and isFinished.
struct Trace { std::vector<uint8_t> red; std::vector<bool> finished; };
// The framebuffer is cleared to black before each update, so a recorded red of 0 means that this
// update drew nothing at (100, 100). Without the clearing, a picture left from the update before
// would pass for a new one.
Trace play(MyMovie& m, int updates) {
    Trace t;
    for (int i = 0; i < updates; ++i) {
        s3d::detail::framebuffer().fill(s3d::Color(0, 0, 0, 255));
        m.update();
        t.red.push_back(s3d::detail::framebuffer().at(100, 100).r);
        t.finished.push_back(m.isFinished());
    }
    return t;
}

// Each picture has its own red value (10, 20, 30), so one pixel tells which of them is showing.
// The third is 4 x 4 where the others are 2 x 2, for the test of differing sizes.
class Movie : public ::testing::Test {
protected:
    void SetUp() override {
        s3d::setWindowSize(200, 200);
        pics = {{"m/ta.png", png(s3d::Color(10, 0, 0))}, {"m/tb.png", png(s3d::Color(20, 0, 0))},
                {"m/tc.png", png(s3d::Color(30, 0, 0), 4, 4)}};
    }
    // Works on a copy of the pictures, so a test can open several archives, each with just one
    // script entry.
    s3d::FileArchive archiveWith(const std::string& script) {
        auto entries = pics;
        entries.push_back({"m/delay.txt", script});
        return fixtures::openArchive(entries, "movie");
    }
    std::vector<std::pair<std::string, std::string>> pics;
};

TEST_F(Movie, TwoPictureLines) {
    s3d::FileArchive a = archiveWith("a 3\nb 2\n");
    MyMovie m(a, u"m/", u"t", u"png", s3d::Vec2{100, 100});
    EXPECT_FALSE(m.isFinished());
    Trace t = play(m, 7);
    // Picture a holds for 3 updates and b for 2. The movie counts as finished from update 3 + 2 +
    // 1 = 6 on, and b is still drawn after that.
    EXPECT_EQ(t.red, (std::vector<uint8_t>{10, 10, 10, 20, 20, 20, 20}));
    EXPECT_EQ(t.finished, (std::vector<bool>{false, false, false, false, false, true, true}));
}

// A stop without a hold line takes two updates: the first raises stopRequested, the second turns
// it into paused and clears it. With a hold line, the pause waits until that line's count has run
// out.
TEST_F(Movie, StopsAndHolds) {
    s3d::FileArchive a = archiveWith("a stop\nb 1\n");
    MyMovie m(a, u"m/", u"t", u"png", s3d::Vec2{100, 100});
    play(m, 1);
    EXPECT_TRUE(m.stopRequested);
    play(m, 1);
    EXPECT_TRUE(m.paused);
    EXPECT_FALSE(m.stopRequested);
    Trace t = play(m, 5);
    EXPECT_EQ(t.red.back(), 10);  // still on a while paused
    m.resume();
    t = play(m, 1);
    EXPECT_EQ(t.red.back(), 20);

    // The line that begins with a space names no picture: it sets the delay to 30 while a stays
    // the current frame.
    s3d::FileArchive held = archiveWith("a stop\n 30\nb 1\n");
    MyMovie h(held, u"m/", u"t", u"png", s3d::Vec2{100, 100});
    int updates = 0;
    while (!h.paused && updates < 100) { play(h, 1); ++updates; }
    EXPECT_EQ(h.delay, 30);
    EXPECT_EQ(updates, 31);  // read, 29 counted updates, then the pause
    EXPECT_EQ(h.frameName, u"a");
}

TEST_F(Movie, NumbersAndLineForms) {
    struct Case { const char* script; int32_t delay; bool stop; };
    // Zero, negative and non-numeric delays all become 1. A leading 0 means octal (010 is 8) and
    // 0x means hexadecimal (0x10 is 16). A stop counts only after a single space, but words may
    // follow it.
    const Case cases[] = {
        {"a 0\n", 1, false}, {"a -4\n", 1, false}, {"a word\n", 1, false}, {"a 010\n", 8, false},
        {"a 0x10\n", 16, false}, {"a  stop\n", 1, false}, {" 12\n", 12, false}, {"nospace\n", 1, false},
        {"a stop now\n", 1, true},
    };
    for (const auto& c : cases) {
        s3d::FileArchive a = archiveWith(c.script);
        MyMovie m(a, u"m/", u"t", u"png", s3d::Vec2{100, 100});
        // One update is enough, because the first one reads the script's first line.
        play(m, 1);
        EXPECT_EQ(m.delay, c.delay) << c.script;
        EXPECT_EQ(m.stopRequested, c.stop) << c.script;
    }
}

TEST_F(Movie, PausedBeforeFirstUpdateStillShowsFirstPicture) {
    s3d::FileArchive a = archiveWith("a 5\nb 5\n");
    MyMovie m(a, u"m/", u"t", u"png", s3d::Vec2{100, 100});
    // Pausing freezes the script but not the loading of the first picture: 10 updates would
    // outlast a's delay of 5, yet b never appears.
    m.pause();
    Trace t = play(m, 10);
    EXPECT_EQ(t.red.front(), 10);
    EXPECT_EQ(t.red.back(), 10);
    EXPECT_EQ(m.frameName, u"a");
}

TEST_F(Movie, EmptyScriptMissingAndOtherSizedPictures) {
    // This archive holds the pictures but no m/delay.txt, so the movie is finished before any
    // update, and updating it loads no frame.
    s3d::FileArchive none = fixtures::openArchive(pics, "noscript");
    MyMovie m(none, u"m/", u"t", u"png", s3d::Vec2{100, 100});
    EXPECT_TRUE(m.isFinished());
    play(m, 2);
    EXPECT_TRUE(m.frame.isEmpty());

    s3d::FileArchive a = archiveWith("a 1\nmissing 1\nc 1\n");
    MyMovie k(a, u"m/", u"t", u"png", s3d::Vec2{100, 100});
    // Each line lasts one update, so the three reds match the three lines in order.
    Trace t = play(k, 3);
    EXPECT_EQ(t.red, (std::vector<uint8_t>{10, 0, 30}));  // missing draws nothing
    EXPECT_EQ(k.frame.width(), 2);                        // c scaled to the first size
}

TEST_F(Movie, PictureAndOverlayCentredAtPositionAndScale) {
    s3d::FileArchive a = archiveWith("a 5\n");
    MyMovie m(a, u"m/", u"t", u"png", s3d::Vec2{100, 80});
    // A 4 x 4 overlay: a green ring around a transparent 2 x 2 middle.
    s3d::Image ring(4, 4, s3d::Color(0, 255, 0, 255));
    // The clear middle lets the picture show through. At scale 3 it covers 6 x 6 pixels, just the
    // picture's size, so ring and picture meet without a gap.
    for (int y = 1; y < 3; ++y)
        for (int x = 1; x < 3; ++x) ring.at(x, y) = s3d::Color(0, 0, 0, 0);
    m.overlay = s3d::Texture(ring);
    m.scale = 3.0;
    // update must leave the caller's sampler state as it found it.
    const s3d::Sampler before = s3d::getSampler();
    play(m, 1);
    EXPECT_EQ(s3d::getSampler(), before);
    const s3d::Image& fb = s3d::detail::framebuffer();
    // The 2 x 2 picture covers 6 x 6 pixels around (100, 80); the overlay 12 x 12.
    for (auto [x, y] : {std::pair{97, 77}, {102, 82}, {100, 80}}) EXPECT_EQ(fb.at(x, y), s3d::Color(10, 0, 0)) << x << "," << y;
    // (96, 80) and (103, 80) lie one pixel outside the picture's columns 97 to 102, and pure green
    // there shows that scaling blends no neighbouring colours.
    for (auto [x, y] : {std::pair{94, 74}, {96, 80}, {103, 80}, {105, 85}, {100, 74}}) EXPECT_EQ(fb.at(x, y), s3d::Color(0, 255, 0)) << x << "," << y;
    for (auto [x, y] : {std::pair{93, 80}, {106, 80}, {100, 86}}) EXPECT_EQ(fb.at(x, y), s3d::Color(0, 0, 0)) << x << "," << y;
}

}  // namespace
