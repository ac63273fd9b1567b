// Checks the sounds of the built asset archive as the game plays them: each
// of the sixteen files decodes through the kit, has a length that fits its
// use, stays below full scale and starts and ends without a click; the five
// looped tracks join their start smoothly where the game's loop jumps back.
#include "game/Sounds.hpp"
#include "kit/internal.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 44100;

s3d::FileArchive& builtArchive() {
    static s3d::FileArchive archive(s3d::fromUtf8(std::string(TOLVANE_BUILD_DIR) + "/Assets.s3a"));
    return archive;
}

// What the mixer gives for `frames` frames of every playing sound (L R interleaved).
std::vector<float> mix(size_t frames) {
    std::vector<float> out(frames * 2, 0.0f);
    const size_t chunk = 1 << 16;
    for (size_t at = 0; at < frames; at += chunk) {
        const int n = int(std::min(chunk, frames - at));
        s3d::detail::audioMix(out.data() + 2 * at, n);
    }
    return out;
}

// The whole sound, played once at volume 1 from the start.
std::vector<float> playedOnce(s3d::Sound& s, size_t frames) {
    s.setVolume(1.0);
    s.play(0.0);
    std::vector<float> out = mix(frames);
    s.stop(0.0);
    return out;
}

float peakOf(const std::vector<float>& x) {
    float p = 0.0f;
    for (float v : x) p = std::max(p, std::fabs(v));
    return p;
}

// Largest absolute sample in frames [a, b).
float peakIn(const std::vector<float>& x, size_t a, size_t b) {
    float p = 0.0f;
    for (size_t i = 2 * a; i < 2 * b && i < x.size(); ++i) p = std::max(p, std::fabs(x[i]));
    return p;
}

// The step between neighbouring frames that only one in a thousand exceeds.
float typicalStep(const std::vector<float>& x) {
    std::vector<float> steps;
    steps.reserve(x.size());
    for (size_t i = 2; i < x.size(); ++i) steps.push_back(std::fabs(x[i] - x[i - 2]));
    auto k = steps.begin() + ptrdiff_t(steps.size() * 999 / 1000);
    std::nth_element(steps.begin(), k, steps.end());
    return *k;
}

class ArchiveSounds : public ::testing::Test {
protected:
    void SetUp() override {
        s3d::detail::resetKit();
        ASSERT_TRUE(builtArchive().isOpen()) << "the build's Assets.s3a";
    }
    void TearDown() override { s3d::detail::resetKit(); }
};

struct Music {
    const MusicTrack* track;
    bool looped;
    double minSec, maxSec;
};

TEST_F(ArchiveSounds, MusicTracksLoopSmoothlyOrEndCleanly) {
    const Music table[] = {
        {&kTitleMusic, true, 30, 90},  {&kRoomMusic, true, 30, 90}, {&kBadEndMusic, true, 30, 90},
        {&kEndingMusic, true, 30, 90}, {&kTipsMusic, true, 30, 90}, {&kCreditsMusic, false, 20, 30},
    };
    for (const Music& m : table) {
        SCOPED_TRACE(s3d::toUtf8(m.track->path));
        VolumeSound v(builtArchive(), m.track->path, 1.0);
        ASSERT_FALSE(v.sound.isEmpty());
        const double len = v.sound.lengthSec();
        EXPECT_GE(len, m.minSec);
        EXPECT_LE(len, m.maxSec);
        const size_t frames = size_t(std::llround(len * kRate));

        // the file as it is, start to end
        const std::vector<float> once = playedOnce(v.sound, frames + 100);
        EXPECT_LT(peakOf(once), 0.98f) << "peaks below full scale";
        EXPECT_EQ(peakIn(once, frames, frames + 100), 0.0f) << "nothing after the end";
        if (!m.looped) {
            EXPECT_LT(peakIn(once, frames - kRate / 200, frames), 0.01f) << "ends in silence";
            continue;
        }

        // the game's loop: from 0.01 s before the end back to the start
        v.loopWhole();
        const size_t end = frames - size_t(kRate / 100);
        const std::vector<float> looped = playedOnce(v.sound, end + kRate);
        for (int c = 0; c < 2; ++c) {
            const float step = std::fabs(looped[2 * end + c] - looped[2 * (end - 1) + c]);
            EXPECT_LE(step, std::max(typicalStep(once), 0.002f)) << "no click at the seam, channel " << c;
        }
        // what follows the seam (the start) sounds like what the file itself
        // holds after that point, so the end flows into the start
        double diff = 0.0, energy = 0.0;
        for (size_t i = 2 * end; i < 2 * frames; ++i) {
            const double d = double(looped[i]) - double(once[i]);
            diff += d * d;
            energy += double(once[i]) * once[i];
        }
        EXPECT_LT(std::sqrt(diff / std::max(energy, 1e-12)), 0.35) << "the end joins the start";
        // and the loop really went on from the start
        EXPECT_EQ(looped[2 * end], once[0]);
    }
}

struct Effect {
    const char* path;
    double minSec, maxSec;
};

TEST_F(ArchiveSounds, SoundEffectsAreShortAndClean) {
    const Effect table[] = {
        {"GerAssets/sound/se_old_pack00/paper01.wav", 0.3, 1.5},
        {"GerAssets/sound/freeSound/game01/game01/button01b.mp3", 0.05, 0.6},
        {"GerAssets/sound/se_old_pack00/puu40.wav", 0.3, 1.5},
        // played every 80 frames during the push: a scrape of about a second
        {"GerAssets/sound/se_old_pack00/drag01.wav", 0.8, 80.0 / 60.0},
        {"GerAssets/sound/se_old_pack00/crash14.wav", 0.4, 2.0},
        {"GerAssets/sound/original/SE/gatyan2.wav", 0.1, 1.0},
        {"GerAssets/sound/original/SE/osiire.wav", 0.6, 1.6},
        {"GerAssets/sound/pocketsound/soundlogo38.mp3", 0.5, 2.5},
        {"GerAssets/sound/freeSound/game01/game01/button03b.mp3", 0.05, 0.6},
        {"GerAssets/sound/pocketsound/cancel7.mp3", 0.8, 3.0},
    };
    for (const Effect& e : table) {
        SCOPED_TRACE(e.path);
        s3d::Sound s(builtArchive().load(s3d::fromUtf8(e.path)), false, 0, 2.0);
        ASSERT_FALSE(s.isEmpty());
        EXPECT_GE(s.lengthSec(), e.minSec);
        EXPECT_LE(s.lengthSec(), e.maxSec);
        const size_t frames = size_t(std::llround(s.lengthSec() * kRate));
        const std::vector<float> x = playedOnce(s, frames);
        EXPECT_LT(peakOf(x), 0.98f) << "peaks below full scale";
        EXPECT_GT(peakOf(x), 0.1f) << "audible";
        EXPECT_LT(peakIn(x, 0, 1), 0.01f) << "starts from silence";
        EXPECT_LT(peakIn(x, frames - kRate / 200, frames), 0.01f) << "ends in silence";
    }
}

}  // namespace
