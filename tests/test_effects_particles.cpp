// The glitter, steam lines and rising dots: their sizes, alphas, counts,
// velocity ranges, fades, lifetimes, and a few pixels they draw.
#include "effects/Effects.hpp"
#include "kit/internal.hpp"
#include "kit/s3d.hpp"

#include <gtest/gtest.h>

namespace {

// Starts from black, so a channel value read later comes from the effect alone.
void window(int32_t w, int32_t h) {
    s3d::setWindowSize(w, h);
    s3d::detail::framebuffer().fill(s3d::Color(0, 0, 0, 255));
}

TEST(Glitter, SizesAlphasAndEnd) {
    struct Case { double t; double k; int32_t alpha; bool alive; };
    // The bars grow up to about t = 0.38 and then shrink quickly, from 0.14 at 0.44 to 0.10 at
    // 0.45, while alpha falls throughout. At 0.45 update returns false although the alpha is still
    // 34, so the end depends on time and not on the fade.
    const Case cases[] = {
        {0.2, 0.201, 156, true},
        {0.3799, 0.3809, 68, true},
        {0.44, 0.14, 39, true},
        {0.45, 0.10, 34, false},
    };
    window(720, 576);
    effGlitter g(s3d::Point{100, 100}, s3d::Color(255, 255, 255, 255), 1.0);
    for (const auto& c : cases) {
        EXPECT_NEAR(effGlitter::barScale(c.t, 1.0), c.k, 1e-9) << c.t;
        // The second argument scales the bar in proportion, here to two thirds.
        EXPECT_NEAR(effGlitter::barScale(c.t, 2.0 / 3.0), c.k * 2.0 / 3.0, 1e-9) << c.t;
        EXPECT_EQ(effGlitter::barAlpha(c.t), c.alpha) << c.t;
        EXPECT_EQ(g.update(c.t), c.alive) << c.t;
    }
    EXPECT_EQ(effGlitter::barAlpha(0.6), 0);  // never negative
    EXPECT_EQ(g.barV.width(), 40);
    EXPECT_EQ(g.barH.height(), 40);
}

TEST(Glitter, DrawsACrossAtItsCentre) {
    window(720, 576);
    effGlitter g(s3d::Point{200, 150}, s3d::Color(255, 255, 255, 255), 1.0);
    // Half of 13.7 px is nearly 7, so the probes 5 px from the centre still lie on the bars.
    g.update(0.3799);  // longest bars: 36 * 0.381 = 13.7 px, 2 px thick
    const s3d::Image& fb = s3d::detail::framebuffer();
    EXPECT_GT(fb.at(200, 150).r, 40);
    EXPECT_GT(fb.at(200, 145).r, 40);  // on the vertical bar
    EXPECT_GT(fb.at(205, 150).r, 40);  // on the horizontal bar
    EXPECT_EQ(fb.at(260, 150).r, 0);    // far away: untouched
    // Compares two pixels instead of testing for 0, since the glow also reaches the space between
    // the arms.
    EXPECT_LT(fb.at(205, 145).r, fb.at(205, 150).r);  // between the arms only the glow
}

TEST(SteamLine, CountsAndVelocityRanges) {
    // Counts and speeds follow the window's width: 720 gives 60 particles and f = 1, 480 gives 40
    // and f = 2/3.
    for (int32_t w : {720, 480}) {
        window(w, w * 4 / 5);
        // The values are random, so the ranges are checked over 20 fresh effects for each width.
        for (int rep = 0; rep < 20; ++rep) {
            effSteamLine s(s3d::Point{0, 300});
            ASSERT_EQ(s.count, w / 12);
            ASSERT_EQ(s.positions.size(), size_t(w / 12));
            const double f = w / 720.0;
            for (int32_t i = 0; i < s.count; ++i) {
                EXPECT_GE(s.velocities[size_t(i)].x, -0.5 * f);
                EXPECT_LT(s.velocities[size_t(i)].x, 0.5 * f);
                EXPECT_GE(s.velocities[size_t(i)].y, -0.5 * f);
                EXPECT_LT(s.velocities[size_t(i)].y, -0.2 * f);
                EXPECT_GE(s.positions[size_t(i)].x, -2);
                EXPECT_LE(s.positions[size_t(i)].x, w + 2);
                EXPECT_GT(s.positions[size_t(i)].y, 300 - 21);
                EXPECT_LT(s.positions[size_t(i)].y, 300 + 21);
                EXPECT_GE(s.colors[size_t(i)].a, 7);
                EXPECT_LE(s.colors[size_t(i)].a, 40);
            }
        }
    }
}

TEST(Particles, SeededRunsAreReproducible) {
    window(720, 576);
    // The seed is set again before the second constructor; otherwise b would draw the numbers that
    // follow a's and differ from it.
    s3d::seedRandom(7);
    effRiseParticles a(s3d::Point{0, 599});
    s3d::seedRandom(7);
    effRiseParticles b(s3d::Point{0, 599});
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(a.positions[size_t(i)], b.positions[size_t(i)]);
        EXPECT_EQ(a.sizes[size_t(i)], b.sizes[size_t(i)]);
        EXPECT_GE(a.sizes[size_t(i)], 5);
        EXPECT_LE(a.sizes[size_t(i)], 10);
        EXPECT_TRUE(a.colors[size_t(i)].a == 50 || a.colors[size_t(i)].a == 155);
    }
}

TEST(Particles, FadeInDrawsAlphaTimesAge) {
    // One still steam particle of alpha 30: drawn at 15 at t = 0.5 and at 30 at t = 1.0.
    window(720, 576);
    // Each call builds a fresh effect and cuts it down to one particle with known colour and
    // place. Zero velocity keeps it on the probed pixel. Over black, red 200 at alpha 15 gives
    // about 12, and at alpha 30 about 24.
    auto centreAfter = [](double t) {
        s3d::detail::framebuffer().fill(s3d::Color(0, 0, 0, 255));
        effSteamLine s(s3d::Point{0, 300});
        s.count = 1;
        s.colors[0] = s3d::Color(200, 200, 200, 30);
        s.positions[0] = s3d::Vec2{360, 300};
        s.velocities[0] = s3d::Vec2{0, 0};
        s.update(t);
        return int(s3d::detail::framebuffer().at(360, 300).r);
    };
    const int half = centreAfter(0.5), full = centreAfter(1.0);
    EXPECT_NEAR(half, (200 * 15 + 127) / 255, 1);
    EXPECT_NEAR(full, (200 * 30 + 127) / 255, 1);
}

TEST(Particles, FadeFloorsAndLifetime) {
    window(720, 576);
    effSteamLine s(s3d::Point{0, 300});
    effRiseParticles r(s3d::Point{0, 300});
    // A rising dot starts at alpha 50 or 155, so the first is fixed at 50 to give the list of its
    // fade steps a known start.
    r.colors[0].a = 50;
    // Up to and at the fade start nothing fades.
    std::vector<uint8_t> steamStart, riseStart;
    for (const s3d::Color& c : s.colors) steamStart.push_back(c.a);
    for (const s3d::Color& c : r.colors) riseStart.push_back(c.a);
    // The time passed in is the effect's age, so repeating one value runs many updates at the same
    // moment. 300 of them at the fade start would reveal a fade that begins too early.
    for (int i = 0; i < 300; ++i) {
        s.update(2.8);
        r.update(4.8);
    }
    for (size_t i = 0; i < s.colors.size(); ++i) EXPECT_EQ(s.colors[i].a, steamStart[i]);
    for (size_t i = 0; i < r.colors.size(); ++i) EXPECT_EQ(r.colors[i].a, riseStart[i]);
    std::vector<int> riseAlphas{50};
    // Only changes of alpha are recorded, so the list shows the size of each step however many
    // updates lie between two of them. From 50 in steps of 3 the alpha lands exactly on its floor
    // of 2 after 16 steps; 155 gets there after 51.
    for (int i = 0; i < 5000; ++i) {
        s.update(6.0);
        r.update(6.0);
        if (r.colors[0].a != riseAlphas.back()) riseAlphas.push_back(r.colors[0].a);
    }
    for (const s3d::Color& c : s.colors) EXPECT_EQ(c.a, 1);
    for (const s3d::Color& c : r.colors) EXPECT_EQ(c.a, 2);
    for (size_t i = 1; i < riseAlphas.size(); ++i) EXPECT_EQ(riseAlphas[i - 1] - riseAlphas[i], 3);
    // Both kinds live until just before 6.5, and the update at 6.5 itself reports the end, even
    // though the alphas stay above 0.
    EXPECT_TRUE(s.update(6.49));
    EXPECT_FALSE(s.update(6.5));
    EXPECT_TRUE(r.update(6.49));
    EXPECT_FALSE(r.update(6.5));
}

// Adding to a paused group is silently dropped, not queued: the count stays at the one effect
// added before the pause.
TEST(Particles, PausedGroupRefusesNewEffects) {
    window(720, 576);
    s3d::Effect group;
    addEffSteamLine(group, s3d::Point{0, 599});
    EXPECT_EQ(group.count(), 1u);
    group.pause();
    addEffRiseParticles(group, s3d::Point{0, 599});
    addEffGlitter(group, s3d::Point{10, 10}, s3d::Color(), 1.0);
    EXPECT_EQ(group.count(), 1u);
}

}  // namespace
