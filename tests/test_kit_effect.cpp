// Tests of effect groups (ages on the kit clock, pause and resume, the ten
// second limit, ownership) and of the random numbers the effects draw.
#include "kit/internal.hpp"
#include "kit/s3d.hpp"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <thread>
#include <vector>

namespace {

// Records every age it is called with; ends when `until` is reached.
struct Probe : s3d::IEffect {
    // Either pointer may be null, which switches that record off.
    std::vector<double>* ages = nullptr;
    int* destroyed = nullptr;
    double until = 1e9;
    Probe(std::vector<double>* a, int* d, double u = 1e9) : ages(a), destroyed(d), until(u) {}
    // Counting in the destructor shows the test the moment the group deletes the effect, not
    // merely that it stopped calling it.
    ~Probe() override { if (destroyed) ++*destroyed; }
    bool update(double t) override {
        if (ages) ages->push_back(t);
        // The age is stored before the comparison, so the call that ends the effect leaves its age
        // in the list too.
        return t < until;
    }
};

constexpr double kFrame = 1.0 / 60.0;

}  // namespace

// ---------------------------------------------------------------- effect groups

TEST(Effect, AgeCountsClockTimeSinceAdd) {
    s3d::Effect group;
    std::vector<double> a, b;
    int gone = 0;
    group.add(new Probe(&a, &gone));
    group.update();                       // same instant as the add
    // One half-second step separates the two adds: by the next update the first probe is 0.5 s old
    // and the second is 0, which shows that ages are kept per effect, not per group.
    s3d::detail::advanceClock(0.5);
    group.add(new Probe(&b, &gone));
    group.update();
    s3d::detail::advanceClock(kFrame);
    group.update();
    ASSERT_EQ(a.size(), 3u);
    // The clock has not moved since the add, so zero is compared exactly. The later ages come from
    // sums of clock steps and get a tolerance for rounding.
    EXPECT_DOUBLE_EQ(a[0], 0.0);
    EXPECT_NEAR(a[1], 0.5, 1e-9);
    EXPECT_NEAR(a[2], 0.5 + kFrame, 1e-9);
    ASSERT_EQ(b.size(), 2u);
    EXPECT_DOUBLE_EQ(b[0], 0.0);
    EXPECT_NEAR(b[1], kFrame, 1e-9);
    EXPECT_EQ(gone, 0);
    EXPECT_EQ(group.count(), 2u);
}

TEST(Effect, FalseFromUpdateDestroysAfterThatCall) {
    s3d::Effect group;
    std::vector<double> ages;
    int gone = 0;
    // 0.45 s is 27 frames of 1/60 s, but rounding may put the ending call on frame 27 or 28. The
    // loop runs 40 frames, well past either, and the checks name no frame number.
    group.add(new Probe(&ages, &gone, 0.45));
    for (int i = 0; i < 40; ++i) {
        s3d::detail::advanceClock(kFrame);
        group.update();
    }
    // The updates go on after the effect has ended, so a count of one also rules out a second
    // deletion.
    EXPECT_EQ(gone, 1);
    EXPECT_EQ(group.count(), 0u);
    ASSERT_FALSE(ages.empty());
    EXPECT_GE(ages.back(), 0.45);                 // the last call still happened
    // The call before the last was still under the limit, so the first false ended the calls.
    EXPECT_LT(ages[ages.size() - 2], 0.45);
}

TEST(Effect, OlderThanTenSecondsIsDestroyedUncalled) {
    s3d::Effect group;
    std::vector<double> ages;
    int gone = 0;
    group.add(new Probe(&ages, &gone));
    s3d::detail::advanceClock(10.0);
    group.update();                               // exactly 10 s: still called
    ASSERT_EQ(ages.size(), 1u);
    EXPECT_NEAR(ages[0], 10.0, 1e-9);
    // One more frame makes the age about 10.017 s. The list stays at one entry while the destroy
    // count rises, so the age is checked before the effect would be called.
    s3d::detail::advanceClock(kFrame);
    group.update();
    EXPECT_EQ(ages.size(), 1u);
    EXPECT_EQ(gone, 1);
    EXPECT_EQ(group.count(), 0u);
}

TEST(Effect, PausedTimeDoesNotCount) {
    s3d::Effect group;
    std::vector<double> ages;
    int gone = 0;
    group.add(new Probe(&ages, &gone));
    s3d::detail::advanceClock(1.0);
    group.pause();                                // the second before the pause counts
    group.update();                               // still called while paused, age kept
    s3d::detail::advanceClock(30.0);              // far past the 10 s limit, all paused
    // If paused time counted, the age would be 31 s here and the effect would be destroyed instead
    // of called.
    group.update();
    group.resume();
    // The clock stands still between the resume and this update, so any paused time let in by the
    // resume would show up in this age.
    group.update();
    s3d::detail::advanceClock(0.25);
    group.update();
    ASSERT_EQ(ages.size(), 4u);
    EXPECT_NEAR(ages[0], 1.0, 1e-9);
    EXPECT_NEAR(ages[1], 1.0, 1e-9);
    EXPECT_NEAR(ages[2], 1.0, 1e-9);              // no jump at the resume
    EXPECT_NEAR(ages[3], 1.25, 1e-9);
    EXPECT_EQ(gone, 0);
}

TEST(Effect, PausedGroupDestroysANewEffectAtOnce) {
    s3d::Effect group;
    int gone = 0;
    group.pause();
    EXPECT_TRUE(group.isPaused());
    // The group takes ownership even when it does not keep the effect: the probe is deleted inside
    // add, and the caller must not use the pointer afterwards.
    group.add(new Probe(nullptr, &gone));
    EXPECT_EQ(gone, 1);
    EXPECT_EQ(group.count(), 0u);
    group.resume();
    group.add(new Probe(nullptr, &gone));
    EXPECT_EQ(group.count(), 1u);
    group.add(nullptr);                           // nothing to own
    EXPECT_EQ(group.count(), 1u);
}

TEST(Effect, ClearAndTheGroupsEndDestroyEverything) {
    // Declared outside the block so that it is still alive when the group's destructor deletes the
    // last probe.
    int gone = 0;
    {
        s3d::Effect group;
        group.add(new Probe(nullptr, &gone));
        group.add(new Probe(nullptr, &gone));
        group.clear();
        EXPECT_EQ(gone, 2);
        EXPECT_EQ(group.count(), 0u);
        // A cleared group can be used again. This third probe is left for the destructor, which
        // brings the count from 2 to 3.
        group.add(new Probe(nullptr, &gone));
    }
    EXPECT_EQ(gone, 3);
}

TEST(Effect, UpdatesRunInOrderOfAddition) {
    struct Tagged : s3d::IEffect {
        std::vector<int>* order = nullptr;
        int tag = 0;
        Tagged(std::vector<int>* o, int t) : order(o), tag(t) {}
        // Tag 2 ends on its first call, leaving a gap in the middle of the group.
        bool update(double) override { order->push_back(tag); return tag != 2; }
    };
    s3d::Effect group;
    std::vector<int> order;
    for (int i = 1; i <= 4; ++i) group.add(new Tagged(&order, i));
    group.update();
    group.update();
    // The second round must be 1, 3, 4. Filling the gap with the last effect would be a cheaper
    // removal but would give 1, 4, 3.
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4, 1, 3, 4}));
}

TEST(Effect, AnEffectMayAddToItsOwnGroup) {
    // A spawner adds a child on its first call; the child waits for the next update.
    struct Spawner : s3d::IEffect {
        s3d::Effect* group = nullptr;
        std::vector<double>* childAges = nullptr;
        bool spawned = false;
        Spawner(s3d::Effect* g, std::vector<double>* c) : group(g), childAges(c) {}
        bool update(double) override {
            if (!spawned) {
                spawned = true;
                for (int i = 0; i < 16; ++i) group->add(new Probe(childAges, nullptr));  // forces a reallocation
            }
            // The spawner ends in the same call that adds its children, so one update has to cope
            // with growth and removal together: 1 + 16 - 1 leaves 16.
            return false;
        }
    };
    s3d::Effect group;
    std::vector<double> childAges;
    group.add(new Spawner(&group, &childAges));
    group.update();
    EXPECT_TRUE(childAges.empty());
    EXPECT_EQ(group.count(), 16u);
    group.update();
    EXPECT_EQ(childAges.size(), 16u);
}

// ---------------------------------------------------------------- random numbers

TEST(Random, SameSeedGivesTheSameSequence) {
    auto draw = [] {
        std::vector<double> out;
        for (int i = 0; i < 50; ++i) {
            // Integers and doubles alternate, so the comparison also covers how the two kinds of
            // draw follow one another. Every int32 value fits exactly in a double.
            out.push_back(s3d::randomInt(-2, 722));
            out.push_back(s3d::randomDouble(-20.0, 20.0));
        }
        return out;
    };
    s3d::seedRandom(7);
    const auto first = draw();
    s3d::seedRandom(7);
    EXPECT_EQ(draw(), first);
    s3d::seedRandom(8);
    EXPECT_NE(draw(), first);
}

TEST(Random, EachThreadHasItsOwnGeneratorWithTheSameDefault) {
    auto firstDraws = [] {
        std::vector<int32_t> out;
        for (int i = 0; i < 8; ++i) out.push_back(s3d::randomInt(0, 1000000));
        return out;
    };
    std::vector<int32_t> a, b;
    // Each thread is new and is joined before the next step, so its draws start from the state a
    // thread gets without seeding.
    std::thread([&] { a = firstDraws(); }).join();
    s3d::seedRandom(123);  // reseeding here touches no other thread
    std::thread([&] { b = firstDraws(); }).join();
    EXPECT_EQ(a, b);
}

TEST(Random, IntegersStayInsideAndReachBothEnds) {
    s3d::seedRandom(1);
    struct Case { int32_t a = 0, b = 0; };
    // The pairs cover a range of one value, where both ends are the same number, and the two edges
    // of int32, where stepping past an end would overflow.
    const Case cases[] = {{0, 3}, {-2, 2}, {5, 5}, {0, 400}, {INT32_MIN, INT32_MIN + 1}, {INT32_MAX - 1, INT32_MAX}};
    for (const auto& c : cases) {
        bool low = false, high = false;
        // The widest range here has 401 values, so 20000 draws hit each about 50 times on average.
        // The fixed seed makes the outcome repeatable.
        for (int i = 0; i < 20000; ++i) {
            const int32_t v = s3d::randomInt(c.a, c.b);
            ASSERT_GE(v, c.a);
            ASSERT_LE(v, c.b);
            low |= v == c.a;
            high |= v == c.b;
        }
        EXPECT_TRUE(low && high) << c.a << ".." << c.b;
    }
    // The whole range of int32 is allowed too.
    for (int i = 0; i < 1000; ++i) (void)s3d::randomInt(INT32_MIN, INT32_MAX);
}

TEST(Random, IntegersAreEvenlySpread) {
    s3d::seedRandom(2);
    std::array<int, 3> counts{};
    const int n = 300000;
    for (int i = 0; i < n; ++i) ++counts[size_t(s3d::randomInt(0, 2))];
    // Each value is expected 100000 times, give or take 3000. The usual scatter of such a count is
    // about 260, so only a real bias would fall outside.
    for (int c : counts) EXPECT_NEAR(c, n / 3, n / 100);
}

TEST(Random, DoublesFollowTheFormula) {
    s3d::seedRandom(3);
    // Both start at the wrong end of the range, so the first draw replaces them.
    double lowest = 1.0, highest = 0.0;
    for (int i = 0; i < 100000; ++i) {
        const double u = s3d::randomDouble(0.0, 1.0);
        ASSERT_GE(u, 0.0);
        ASSERT_LT(u, 1.0);
        lowest = std::min(lowest, u);
        highest = std::max(highest, u);
    }
    EXPECT_LT(lowest, 0.001);
    EXPECT_GT(highest, 0.999);
    // a + (b - a) * u with the same u: a reversed range mirrors it.
    s3d::seedRandom(4);
    const double up = s3d::randomDouble(-0.5, -0.2);
    // Seeding again with 4 makes the next draw use the same u as the one before. With u = 0.5 the
    // first result would be -0.35.
    s3d::seedRandom(4);
    const double u = s3d::randomDouble(0.0, 1.0);
    EXPECT_DOUBLE_EQ(up, -0.5 + 0.3 * u);
    // With equal ends the width is zero, so u has no influence and the result is exactly the
    // bound.
    EXPECT_DOUBLE_EQ(s3d::randomDouble(2.0, 2.0), 2.0);
}
