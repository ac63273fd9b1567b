// Tests of the kit's sound without a device: the mixer run by hand (fades,
// loops, ends, voices, the global level), WAV and MP3 decoding, empty
// sounds, the sound log and the named sound assets.
#include "kit/internal.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

using namespace s3d;
namespace fs = std::filesystem;

namespace {

// Drives the sound code without a device: a test builds WAV bytes in memory, wraps them in a
// Sound, plays it, then calls the mixer for an exact number of frames. The mixer keeps its place
// between calls, so successive calls read one continuous stream, and the sample values show both
// position and gain. Sounds, the global level, the log and the registered assets are shared state
// in the kit, so the fixture resets the audio before and after a test. Later tests also read the
// reported sound states, the log lines, and how often an asset's preload callback ran.
constexpr double kRate = 44100.0;

// A WAV file: `samples` are the raw sample words, interleaved by channel,
// each written in `bits` bits little-endian.
std::vector<uint8_t> wavBytes(int rate, int channels, int bits, int tag, const std::vector<uint32_t>& samples) {
    std::vector<uint8_t> b;
    // The low byte goes first, as RIFF wants. Working in 64 bits keeps the shift defined even for
    // 8-byte samples, where the upper half of a 32-bit word is written as zeros.
    auto put = [&](uint64_t v, int n) { for (int i = 0; i < n; ++i) b.push_back(uint8_t(v >> (8 * i))); };
    auto tagStr = [&](const char* s) { for (int i = 0; i < 4; ++i) b.push_back(uint8_t(s[i])); };
    // Integer division: 12 bits give 1 byte here, which matters only for the header, as the 12-bit
    // case passes no samples.
    const int bytes = bits / 8;
    const uint32_t dataSize = uint32_t(samples.size() * bytes);
    // The 36 is what follows the RIFF size field before the samples: 4 for the form name, 24 for
    // the format chunk, 8 for the data chunk's header. Samples therefore start at byte 44, an
    // offset the truncation test counts on.
    tagStr("RIFF"); put(36 + dataSize, 4); tagStr("WAVE");
    tagStr("fmt "); put(16, 4); put(tag, 2); put(channels, 2); put(rate, 4);
    put(rate * channels * bytes, 4); put(channels * bytes, 2); put(bits, 2);
    tagStr("data"); put(dataSize, 4);
    for (uint32_t s : samples) put(s, bytes);
    return b;
}

// Turns signed samples into 16-bit patterns: -2000 becomes 0xF830. Going through int16_t and
// uint16_t keeps the sign from spreading into the upper half of the word. Values outside
// -32768..32767 would wrap, so callers stay inside that range.
std::vector<uint32_t> pcm16(const std::vector<int>& v) {
    std::vector<uint32_t> out;
    for (int x : v) out.push_back(uint32_t(uint16_t(int16_t(x))));
    return out;
}

// The reader gets its own shared copy of the bytes, so the caller's vector may be a temporary. The
// path becomes the name by which the states and the log know the sound.
ArchivedFileReader reader(const std::vector<uint8_t>& bytes, const std::string& path = "test.wav") {
    return ArchivedFileReader(fromUtf8(path), std::make_shared<const std::vector<uint8_t>>(bytes));
}

// A 44100 Hz stereo sound whose frame k holds k / 32768 on the left and
// -k / 32768 on the right, so that the mixed value tells the position.
Sound rampSound(int frames, const std::string& path = "ramp.wav") {
    std::vector<int> v;
    // Each k must fit a signed 16-bit sample, so a ramp can't go past 32768 frames without
    // repeating values; the longest one here has 20000.
    for (int k = 0; k < frames; ++k) { v.push_back(k); v.push_back(-k); }
    return Sound(reader(wavBytes(44100, 2, 16, 1, pcm16(v)), path));
}

// A 44100 Hz mono sound holding `value` (in 1/32768) in every frame.
Sound constantSound(int frames, int value, const std::string& path = "const.wav") {
    return Sound(reader(wavBytes(44100, 1, 16, 1, pcm16(std::vector<int>(frames, value))), path));
}

// Runs the mixer for `frames` frames; the left channel, in 1/32768 units.
std::vector<double> mixLeft(int frames) {
    // The mixer writes interleaved stereo, hence two floats per frame, with the left channel at
    // the even indices.
    std::vector<float> buf(size_t(frames) * 2);
    detail::audioMix(buf.data(), frames);
    std::vector<double> left;
    // Any 16-bit sample divided by 32768 fits a float exactly, so multiplying back in double
    // returns the integer itself. That is why tests at full gain can compare without a tolerance.
    for (int i = 0; i < frames; ++i) left.push_back(double(buf[2 * i]) * 32768.0);
    return left;
}

// Gives the mixer's raw interleaved output, for tests that check both channels or the clipping
// limit of 1.0.
std::vector<float> mixBoth(int frames) {
    std::vector<float> buf(size_t(frames) * 2);
    detail::audioMix(buf.data(), frames);
    return buf;
}

// Looks a sound up by its UTF-8 name and returns the first match. If there is none the test is
// marked as failed but runs on with a default state, so later expectations may fail as well.
detail::SoundState stateOf(const std::string& name) {
    for (const auto& s : detail::soundStates())
        if (toUtf8(s.name) == name) return s;
    ADD_FAILURE() << "no sound named " << name;
    return {};
}

// The reset on both sides keeps a test independent of what ran before it and leaves nothing
// playing for the next one.
class SoundTest : public ::testing::Test {
protected:
    void SetUp() override { detail::resetAudio(); }
    void TearDown() override { detail::resetAudio(); }
};

// ---------------------------------------------------------------- fades

TEST_F(SoundTest, FadeInZeroSoundsAtOnceAndFadesCountSamples) {
    Sound s = constantSound(5000, 16384);
    s.play(0.0);
    EXPECT_DOUBLE_EQ(mixLeft(1)[0], 16384.0);
    s.stop(0.0);
    // A stop without a fade takes effect at once; no mixing is needed before the sound reports
    // that it has stopped.
    EXPECT_FALSE(s.isPlaying());

    s.play(100 / kRate);  // 100 frames from silence
    std::vector<double> in = mixLeft(120);
    // Frame i of the fade has gain i / 100: frame 0 is silent, frame 50 gives 8192, and frame 100
    // is the first at full gain.
    for (int i = 0; i < 100; ++i) ASSERT_NEAR(in[i], 16384.0 * i / 100, 1e-3) << i;
    for (int i = 100; i < 120; ++i) ASSERT_DOUBLE_EQ(in[i], 16384.0) << i;

    s.stop(200 / kRate);
    // One frame short of the 200-frame fade, so the sound must still count as playing. The last
    // frame has gain 1/200, about 81.9, and only mixing it ends the sound.
    std::vector<double> out = mixLeft(199);
    for (int i = 0; i < 199; ++i) ASSERT_NEAR(out[i], 16384.0 * (1.0 - i / 200.0), 1e-3) << i;
    EXPECT_TRUE(s.isPlaying());  // still fading
    EXPECT_NEAR(mixLeft(1)[0], 16384.0 / 200, 1e-3);
    EXPECT_FALSE(s.isPlaying());
    EXPECT_EQ(stateOf("const.wav").positionSec, 0.0);  // rewound
    EXPECT_DOUBLE_EQ(mixLeft(5)[4], 0.0);
}

TEST_F(SoundTest, PlayOnAPlayingSoundKeepsItGoingAndCancelsAFadeOut) {
    Sound s = rampSound(2000);
    s.play();
    // Consumes ramp frames 0 to 9, so the next value must be 10 if the second play leaves the
    // position alone.
    mixLeft(10);
    s.play(0.5);  // already playing: neither restarts nor fades in
    EXPECT_DOUBLE_EQ(mixLeft(1)[0], 10.0);

    s.stop(100 / kRate);
    mixLeft(50);  // frames 11..60, gain now one half
    s.play(0.0);
    EXPECT_TRUE(s.isPlaying());
    EXPECT_DOUBLE_EQ(mixLeft(1)[0], 61.0);  // full gain, same place
    // Runs well past the 100 frames of the earlier fade-out. A stop still pending from it would
    // end the sound in this stretch.
    mixLeft(200);
    EXPECT_TRUE(s.isPlaying());  // the cancelled fade-out stops nothing

    s.stop(100 / kRate);
    // Plays frames 262 to 311 while the gain falls from 1 to one half.
    mixLeft(50);
    s.play(100 / kRate);  // back up from one half over 100 frames
    std::vector<double> v = mixLeft(101);
    // The new fade starts from the gain reached, not from silence, and takes the full 100 frames
    // to cover what is left: gain is 0.5 + 0.5 * i / 100. Halfway, frame 362 is heard at 0.75.
    EXPECT_NEAR(v[0], 312.0 * 0.5, 1e-3);
    EXPECT_NEAR(v[50], 362.0 * 0.75, 1e-3);
    EXPECT_DOUBLE_EQ(v[100], 412.0);
}

// ---------------------------------------------------------------- loops and ends

TEST_F(SoundTest, LoopRangeJumpsSampleExactly) {
    Sound s = rampSound(1000);
    // The end of the range is exclusive: frame 199 is followed by frame 100, and frame 200 is not
    // heard. The part before the range plays once, as a lead-in.
    s.setLoopRange(100 / kRate, 200 / kRate);
    s.play();
    std::vector<double> v = mixLeft(450);
    for (int i = 0; i < 200; ++i) ASSERT_DOUBLE_EQ(v[i], i) << i;
    for (int i = 200; i < 450; ++i) ASSERT_DOUBLE_EQ(v[i], 100 + (i - 200) % 100) << i;
    EXPECT_TRUE(s.isPlaying());

    s.setLoopRange(0.5, 0.25);  // empty: refused, the old range stays
    // Mixed frame 450 falls at 100 + 250 % 100 = 150 in the old range, so the refused call moved
    // neither the range nor the position.
    EXPECT_DOUBLE_EQ(mixLeft(1)[0], 150.0);
    EXPECT_NEAR(stateOf("ramp.wav").loopEndSec, 200 / kRate, 1e-12);
}

TEST_F(SoundTest, WholeLoopAndTheEndOfAnUnloopedSound) {
    Sound s = rampSound(1000);
    s.setLoop(true);
    s.play();
    // One full pass of 1000 frames and half of the next, which leaves the position at 500.
    std::vector<double> v = mixLeft(1500);
    EXPECT_DOUBLE_EQ(v[999], 999.0);
    EXPECT_DOUBLE_EQ(v[1000], 0.0);
    EXPECT_DOUBLE_EQ(v[1499], 499.0);

    s.setLoop(false);  // plays on to the end, then stops and rewinds
    // Exactly 500 frames remain, 500 to 999. The other 10 show that the mixer pads with silence
    // after the end instead of wrapping.
    v = mixLeft(510);
    EXPECT_DOUBLE_EQ(v[499], 999.0);
    EXPECT_TRUE(std::all_of(v.begin() + 500, v.end(), [](double x) { return x == 0.0; }));
    EXPECT_FALSE(s.isPlaying());
    EXPECT_EQ(stateOf("ramp.wav").positionSec, 0.0);

    s.play();  // from the start again
    EXPECT_DOUBLE_EQ(mixLeft(2)[1], 1.0);
}

TEST_F(SoundTest, LoopSetAtConstructionLoopsTheWholeLength) {
    std::vector<int> v;
    for (int k = 0; k < 300; ++k) { v.push_back(k); v.push_back(k); }
    Sound s(reader(wavBytes(44100, 2, 16, 1, pcm16(v))), true);
    s.play();
    // A left value of 0 could mean either the wrap to frame 0 or silence after the end, so the
    // next check that the sound still plays is what tells them apart.
    EXPECT_DOUBLE_EQ(mixLeft(301)[300], 0.0);
    EXPECT_TRUE(s.isPlaying());
}

// ---------------------------------------------------------------- voices, volume, level

TEST_F(SoundTest, OverlappingVoicesAddWithTheirGains) {
    Sound s = constantSound(1000, 8192);
    s.setVolume(0.8);
    s.play();
    // Puts the main voice 100 frames ahead. The extra voices begin at frame 0 when they are
    // started, so the ends fall at different times.
    mixLeft(100);
    s.playMulti(0.5, 1.0);
    s.playMulti(0.25, 1.0);
    // The count covers only the extra voices; the main one, also playing, is not in it.
    EXPECT_EQ(stateOf("const.wav").voices, 2);
    // Each extra voice has its own gain multiplied by the sound's volume. The sum is about 11469,
    // far enough below 32768 for clipping not to hide an error.
    EXPECT_NEAR(mixLeft(1)[0], 8192 * 0.8 * (1.0 + 0.5 + 0.25), 1e-2);
    // The main voice ends 100 frames before the extra ones.
    std::vector<double> v = mixLeft(1000);
    // After the single frame above, the main voice has 899 frames left and the extra ones 999. So
    // index 898 is the last with three voices, and 998 the last with two.
    EXPECT_NEAR(v[898], 8192 * 0.8 * 1.75, 1e-2);
    EXPECT_NEAR(v[899], 8192 * 0.8 * 0.75, 1e-2);
    EXPECT_NEAR(v[998], 8192 * 0.8 * 0.75, 1e-2);
    EXPECT_DOUBLE_EQ(v[999], 0.0);
    EXPECT_FALSE(s.isPlaying());
    EXPECT_EQ(stateOf("const.wav").voices, 0);
}

TEST_F(SoundTest, VoiceSpeedIsCutToTheHighestRatio) {
    struct Case { double speed; int voices; double frame10; };
    // A speed of 3.0 is cut to 2.0, so output frame 10 reads source frame 20 in both cases. Zero,
    // negative and not-a-number speeds start no voice at all, so the sound doesn't count as
    // playing.
    for (const Case c : {Case{2.0, 1, 20.0}, Case{3.0, 1, 20.0}, Case{0.5, 1, 5.0}, Case{0.0, 0, 0.0},
                         Case{-1.0, 0, 0.0}, Case{std::nan(""), 0, 0.0}}) {
        detail::resetAudio();
        Sound s = rampSound(1000);  // highest ratio 2.0 by default
        s.playMulti(1.0, c.speed);
        EXPECT_EQ(stateOf("ramp.wav").voices, c.voices) << c.speed;
        EXPECT_NEAR(mixLeft(11)[10], c.frame10, 1e-3) << c.speed;
        EXPECT_EQ(s.isPlaying(), c.voices > 0) << c.speed;
    }
}

TEST_F(SoundTest, StopEndsExtraVoicesToo) {
    Sound s = constantSound(5000, 8192);
    s.playMulti(1.0, 1.0);
    s.stop(100 / kRate);
    std::vector<double> v = mixLeft(101);
    // Halfway through the 100-frame fade the voice has half its gain: 8192 * 0.5 = 4096. The fade
    // reaches a sound that has only extra voices and no main one.
    EXPECT_NEAR(v[50], 4096.0, 1e-2);
    EXPECT_DOUBLE_EQ(v[100], 0.0);
    EXPECT_FALSE(s.isPlaying());
}

TEST_F(SoundTest, GlobalLevelAndVolumeScaleEverything) {
    Sound a = constantSound(1000, 8000, "a.wav");
    Sound b = constantSound(1000, 4000, "b.wav");
    a.play();
    b.play();
    b.setVolume(0.5);
    // 8000 at volume 1 plus 4000 at volume 0.5 gives 10000; the level of 0.2 below brings the same
    // mix to 2000.
    EXPECT_NEAR(mixLeft(1)[0], 10000.0, 1e-2);
    setGlobalAudioLevel(0.2);
    EXPECT_DOUBLE_EQ(globalAudioLevel(), 0.2);
    EXPECT_NEAR(mixLeft(1)[0], 2000.0, 1e-2);
    // The level is held within 0 to 1: 3.0 becomes 1.0 and -1.0 becomes 0. The getter returns the
    // limited value, not the one asked for.
    setGlobalAudioLevel(3.0);
    EXPECT_DOUBLE_EQ(globalAudioLevel(), 1.0);
    setGlobalAudioLevel(-1.0);
    EXPECT_DOUBLE_EQ(globalAudioLevel(), 0.0);
    EXPECT_DOUBLE_EQ(mixLeft(1)[0], 0.0);
    EXPECT_TRUE(a.isPlaying());  // silent, still playing
    b.setVolume(-2.0);
    EXPECT_DOUBLE_EQ(b.volume(), 0.0);
}

TEST_F(SoundTest, MixIsClippedToFullScale) {
    Sound a = constantSound(100, 30000, "a.wav");
    Sound b = constantSound(100, 30000, "b.wav");
    a.play();
    b.play();
    // The sum, 60000 / 32768, is about 1.83 and must come out as 1.0. The mono source feeds both
    // channels, so both are checked.
    std::vector<float> v = mixBoth(1);
    EXPECT_FLOAT_EQ(v[0], 1.0f);
    EXPECT_FLOAT_EQ(v[1], 1.0f);
}

TEST_F(SoundTest, AudioAdvanceCountsFramesAcrossCalls) {
    Sound s = rampSound(20000);
    s.play();
    // A sixtieth of a second is exactly 735 frames at 44100 Hz.
    detail::audioAdvance(1.0 / 60.0);
    EXPECT_NEAR(stateOf("ramp.wav").positionSec, 735 / kRate, 1e-12);
    // The fraction of a frame must carry over between calls. Dropping it would give 44 * 10 = 440
    // frames instead of 441.
    for (int i = 0; i < 10; ++i) detail::audioAdvance(0.001);  // 44.1 frames each
    EXPECT_NEAR(stateOf("ramp.wav").positionSec, (735 + 441) / kRate, 1e-12);
    // Negative and not-a-number times must neither move the position nor spoil the carried
    // fraction.
    detail::audioAdvance(-1.0);
    detail::audioAdvance(std::nan(""));
    EXPECT_NEAR(stateOf("ramp.wav").positionSec, (735 + 441) / kRate, 1e-12);
}

// ---------------------------------------------------------------- decoding

TEST_F(SoundTest, WavMono22050IsConvertedTo44100Stereo) {
    Sound s(reader(wavBytes(22050, 1, 16, 1, pcm16({0, 1000, 3000, -2000}))));
    EXPECT_NEAR(s.lengthSec(), 8 / kRate, 1e-12);
    s.play();
    std::vector<float> v = mixBoth(8);
    // Doubling the rate puts source samples at even frames and the mean of two neighbours between
    // them: (1000 + 3000) / 2 = 2000, and (3000 - 2000) / 2 = 500. The last sample has no
    // successor, so it is repeated.
    const double want[8] = {0, 500, 1000, 2000, 3000, 500, -2000, -2000};
    for (int i = 0; i < 8; ++i) {
        EXPECT_NEAR(v[2 * i] * 32768.0, want[i], 0.5) << i;
        EXPECT_EQ(v[2 * i], v[2 * i + 1]) << i;
    }
}

TEST_F(SoundTest, WavSampleFormats) {
    // Each case: the words for 0, 0.5, -0.5, 0.25; the right channel has
    // them in reverse order.
    struct Case { const char* what; int bits; int tag; std::vector<uint32_t> words; };
    uint32_t f[4];
    const float fv[4] = {0.0f, 0.5f, -0.5f, 0.25f};
    // Copies the bit patterns of the floats, since the WAV writer takes raw words and a conversion
    // would store rounded integers.
    std::memcpy(f, fv, sizeof f);
    // 8-bit WAV samples are unsigned around 128, so 192 stands for (192 - 128) / 128 = 0.5. The
    // wider integer formats are signed, and negative values appear as two's complement words.
    const std::vector<Case> cases = {
        {"8-bit", 8, 1, {128, 192, 64, 160}},
        {"16-bit", 16, 1, {0, 0x4000, 0xC000, 0x2000}},
        {"24-bit", 24, 1, {0, 0x400000, 0xC00000, 0x200000}},
        {"32-bit", 32, 1, {0, 0x40000000, 0xC0000000, 0x20000000}},
        {"float", 32, 3, {f[0], f[1], f[2], f[3]}},
    };
    for (const Case& c : cases) {
        detail::resetAudio();
        std::vector<uint32_t> stereo;
        // Reversing the order on the right makes swapped or merged channels visible, which equal
        // channels would not.
        for (int i = 0; i < 4; ++i) { stereo.push_back(c.words[i]); stereo.push_back(c.words[3 - i]); }
        Sound s(reader(wavBytes(44100, 2, c.bits, c.tag, stereo)));
        ASSERT_NEAR(s.lengthSec(), 4 / kRate, 1e-12) << c.what;
        s.play();
        std::vector<float> v = mixBoth(4);
        for (int i = 0; i < 4; ++i) {
            EXPECT_FLOAT_EQ(v[2 * i], fv[i]) << c.what << " " << i;
            EXPECT_FLOAT_EQ(v[2 * i + 1], fv[3 - i]) << c.what << " " << i;
        }
    }
}

TEST_F(SoundTest, DamagedOrUnsupportedWavGivesAnEmptySound) {
    const std::vector<uint8_t> good = wavBytes(44100, 1, 16, 1, pcm16({1, 2, 3, 4, 5, 6}));
    // Cut anywhere: never a crash, never more frames than the bytes hold.
    for (size_t n = 0; n <= good.size(); ++n) {
        Sound s(reader(std::vector<uint8_t>(good.begin(), good.begin() + long(n))));
        // Nothing is heard until the 44-byte header is complete, and half a sample at the end is
        // dropped: 45 bytes give 0 frames, 47 give 1, the full 56 give 6.
        const size_t frames = n > 44 ? (n - 44) / 2 : 0;
        EXPECT_NEAR(s.lengthSec(), frames / kRate, 1e-12) << n;
    }
    struct Case { const char* what; std::vector<uint8_t> bytes; };
    std::vector<uint8_t> hugeData = good;
    // Overwrites the data size field at bytes 40 to 43, low byte first, with 0x7FFFFFFF while the
    // file still holds only 12 bytes of samples.
    hugeData[40] = 0xFF; hugeData[41] = 0xFF; hugeData[42] = 0xFF; hugeData[43] = 0x7F;
    const std::vector<Case> empty = {
        {"three channels", wavBytes(44100, 3, 16, 1, pcm16({1, 2, 3}))},
        {"12-bit", wavBytes(44100, 1, 12, 1, {})},
        {"unknown tag", wavBytes(44100, 1, 16, 2, pcm16({1, 2}))},
        {"rate 0", wavBytes(0, 1, 16, 1, pcm16({1, 2}))},
        {"64-bit float", wavBytes(44100, 1, 64, 3, {1, 2})},
        {"not a sound", std::vector<uint8_t>(100, 'x')},
    };
    for (const Case& c : empty) EXPECT_TRUE(Sound(reader(c.bytes)).isEmpty()) << c.what;
    // A data size far past the end is cut to the bytes there are.
    EXPECT_NEAR(Sound(reader(hugeData)).lengthSec(), 6 / kRate, 1e-12);
}

TEST_F(SoundTest, Mp3MadeByLameIsDecodedAndResampled) {
    // The process id keeps test processes that run at the same time out of each other's files.
    const fs::path dir = fs::temp_directory_path() / ("tolvane_sound_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // One second of a 441 Hz sine at amplitude 0.5, 48000 Hz mono.
    std::vector<int> v;
    for (int i = 0; i < 48000; ++i) v.push_back(int(std::lround(16384.0 * std::sin(2 * M_PI * 441.0 * i / 48000.0))));
    const std::vector<uint8_t> wav = wavBytes(48000, 1, 16, 1, pcm16(v));
    { std::ofstream(dir / "in.wav", std::ios::binary).write(reinterpret_cast<const char*>(wav.data()), long(wav.size())); }
    // The stream that wrote the WAV was a temporary, so the file is flushed and closed before the
    // encoder opens it. The quotes keep a temporary path with spaces in one piece.
    const std::string cmd = "lame --quiet -b 128 '" + (dir / "in.wav").string() + "' '" + (dir / "out.mp3").string() + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << "lame is installed by tools/setup.sh";
    std::ifstream in(dir / "out.mp3", std::ios::binary);
    std::vector<uint8_t> mp3((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The MP3 is in memory by now, so nothing below needs the files.
    fs::remove_all(dir);

    Sound s(reader(mp3, "tone.mp3"));
    ASSERT_FALSE(s.isEmpty());
    EXPECT_NEAR(s.lengthSec(), 1.0, 0.03);  // encoder delay and padding aside
    s.play();
    std::vector<float> out = mixBoth(int(s.lengthSec() * kRate));
    double sum = 0;
    int n = 0;
    // Leaves out 4410 frames, a tenth of a second, at both ends, where the encoder's delay and
    // padding would pull the average down.
    for (size_t i = 4410; i + 4410 < out.size() / 2; ++i, ++n) {
        sum += double(out[2 * i]) * out[2 * i];
        ASSERT_EQ(out[2 * i], out[2 * i + 1]);
    }
    // A sine's root mean square is its amplitude over the square root of two, about 0.354 here. It
    // doesn't depend on phase, so the unknown delay of the encoder has no effect.
    EXPECT_NEAR(std::sqrt(sum / n), 0.5 / std::sqrt(2.0), 0.02);

    // Damaged MP3 bytes give an empty sound or a shorter one, never a crash.
    std::vector<uint8_t> cut(mp3.begin(), mp3.begin() + long(mp3.size() / 3));
    // At a constant 128 kbit/s, a third of the bytes holds about a third of the second, well under
    // the limit.
    EXPECT_LT(Sound(reader(cut)).lengthSec(), 0.5);
    std::vector<uint8_t> junk = {'I', 'D', '3', 4, 0, 0, 0, 0, 0, 10, 1, 2, 3};
    EXPECT_TRUE(Sound(reader(junk)).isEmpty());
    // MP3 frames begin with a run of set bits, so these bytes look like a frame start at each
    // offset without giving a usable header.
    std::vector<uint8_t> syncOnly(64, 0xFF);
    EXPECT_TRUE(Sound(reader(syncOnly)).isEmpty());
}

// ---------------------------------------------------------------- empty sounds, handles

TEST_F(SoundTest, EmptySoundsKeepTheirNameAndDoNothing) {
    Sound missing{ArchivedFileReader(u"GerAssets/none.wav", nullptr)};
    EXPECT_TRUE(missing.isEmpty());
    EXPECT_EQ(toUtf8(missing.name()), "GerAssets/none.wav");
    EXPECT_EQ(missing.lengthSec(), 0.0);
    missing.setVolume(0.4);
    missing.setLoop(true);
    missing.setLoopRange(0.0, 1.0);
    missing.play(1.0);
    missing.playMulti(0.3, 1.0);
    EXPECT_FALSE(missing.isPlaying());
    missing.stop(1.0);
    // The loop requests above must leave no trace: an empty sound has no length to loop over, so
    // its state still says not looping.
    detail::SoundState st = stateOf("GerAssets/none.wav");
    EXPECT_FALSE(st.playing);
    EXPECT_FALSE(st.loop);
    EXPECT_EQ(st.voices, 0);

    Sound none;  // not even a name
    none.play();
    none.stop();
    none.playMulti(1.0, 1.0);
    EXPECT_FALSE(none.isPlaying());
    EXPECT_TRUE(none.name().empty());
    // Mixing must still work, and give pure silence, after all those calls on sounds without
    // samples.
    std::vector<float> v = mixBoth(10);
    EXPECT_TRUE(std::all_of(v.begin(), v.end(), [](float x) { return x == 0.0f; }));
}

TEST_F(SoundTest, CopiesShareOneSoundAndDeadSoundsLeaveTheStates) {
    {
        Sound a = rampSound(100, "shared.wav");
        Sound b = a;
        b.play();
        EXPECT_TRUE(a.isPlaying());
        a.setVolume(0.5);
        EXPECT_EQ(b.volume(), 0.5);
        // Two handles, one entry: the states list sounds, not handles.
        EXPECT_EQ(detail::soundStates().size(), 1u);
    }
    // The sound was still playing when its last handle went. Playing alone doesn't keep it alive.
    EXPECT_TRUE(detail::soundStates().empty());
    std::vector<float> v = mixBoth(10);  // the mixer forgets it too
    EXPECT_TRUE(std::all_of(v.begin(), v.end(), [](float x) { return x == 0.0f; }));
}

TEST_F(SoundTest, ResetStopsAndForgetsEverything) {
    Sound s = rampSound(100);
    s.play();
    setGlobalAudioLevel(0.3);
    detail::resetAudio();
    // The handle itself survives the reset and can still be asked, though its sound has left the
    // states.
    EXPECT_FALSE(s.isPlaying());
    EXPECT_TRUE(detail::soundStates().empty());
    EXPECT_EQ(globalAudioLevel(), 1.0);
    EXPECT_TRUE(detail::soundLogLines().empty());
}

// ---------------------------------------------------------------- the sound log

TEST_F(SoundTest, EveryOperationIsLogged) {
    const fs::path file = fs::temp_directory_path() / ("tolvane_sound_log_" + std::to_string(::getpid()));
    detail::setSoundLogFile(file.string());
    Sound s = constantSound(44100, 100, "GerAssets/ä.wav");
    Sound e{ArchivedFileReader(u"gone.mp3", nullptr)};
    s.play(0.25);
    s.setVolume(0.45);
    s.setLoopRange(0.0, 0.99);
    s.setLoop(false);
    // Switching the loop on without a range is logged as the whole length, here from 0 to 1, since
    // 44100 frames last one second.
    s.setLoop(true);
    s.playMulti(0.3, 1.0);
    s.stop(1.0);
    setGlobalAudioLevel(0.2);
    detail::setSoundLogFile("");

    // Log lines start with the frame number. No frame step runs in this test, so the count read
    // now is the one the lines were written with.
    const std::string p = std::to_string(frameCount()) + " ";
    const std::vector<std::string> want = {
        p + "GerAssets/ä.wav load 1",
        p + "gone.mp3 load empty",
        p + "GerAssets/ä.wav play 0.25",
        p + "GerAssets/ä.wav volume 0.45",
        p + "GerAssets/ä.wav loop 0 0.99",
        p + "GerAssets/ä.wav loop off",
        p + "GerAssets/ä.wav loop 0 1",
        p + "GerAssets/ä.wav voice 0.3 1",
        p + "GerAssets/ä.wav stop 1",
        p + "global level 0.2",
    };
    // The lines in memory and those in the file must agree, in the order of the calls.
    EXPECT_EQ(detail::soundLogLines(), want);
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    EXPECT_EQ(lines, want);
    fs::remove(file);

    detail::clearSoundLog();
    EXPECT_TRUE(detail::soundLogLines().empty());
}

// A sound decodes on its own thread: its "load" line and a loop range
// asked for by the distance from the end keep their places in the log and
// the file, and come out as if the length had been known at once, also
// for a sound that goes before anything needed it.
TEST_F(SoundTest, LinesWaitingForTheLengthKeepTheirPlace) {
    const fs::path file = fs::temp_directory_path() / ("tolvane_sound_wait_" + std::to_string(::getpid()));
    detail::setSoundLogFile(file.string());
    Sound a = constantSound(88200, 100, "a.wav");
    a.setVolume(0.4);
    // The second argument is measured back from the end: with 88200 frames, or 2 seconds, the
    // range ends at 2 - 0.01 = 1.99.
    a.setLoopRangeToEnd(0.0, 0.01);
    Sound b = constantSound(22050, 100, "b.wav");
    b.setLoopRangeToEnd(0.1, 0.25);
    Sound gone{ArchivedFileReader(u"gone.mp3", nullptr)};
    // Without samples the length counts as 0, so the logged end is -0.01. The request is logged,
    // yet the loop stays off.
    gone.setLoopRangeToEnd(0.0, 0.01);
    {
        Sound c = constantSound(441, 100, "c.wav");
        // The sound goes out of scope right after this call, possibly before its length is known.
        // Both of its lines must still appear.
        c.setLoopRangeToEnd(0.0, 0.0);
    }
    Sound twin = constantSound(88200, 100, "twin.wav");
    // Does the same subtraction by hand, with the length read from the sound. That allows the
    // exact comparison of the two ranges further down.
    twin.setLoopRange(0.0, twin.lengthSec() - 0.01);
    setGlobalAudioLevel(0.5);

    const std::string p = std::to_string(frameCount()) + " ";
    const std::vector<std::string> want = {
        p + "a.wav load 2",          p + "a.wav volume 0.4",     p + "a.wav loop 0 1.99",
        p + "b.wav load 0.5",        p + "b.wav loop 0.1 0.25",  p + "gone.mp3 load empty",
        p + "gone.mp3 loop 0 -0.01", p + "c.wav load 0.01",      p + "c.wav loop 0 0.01",
        p + "twin.wav load 2",       p + "twin.wav loop 0 1.99", p + "global level 0.5",
    };
    EXPECT_EQ(detail::soundLogLines(), want);
    detail::setSoundLogFile("");
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    EXPECT_EQ(lines, want);
    fs::remove(file);

    const auto sa = stateOf("a.wav"), st = stateOf("twin.wav"), sb = stateOf("b.wav");
    EXPECT_TRUE(sa.loop);
    EXPECT_EQ(sa.loopBeginSec, st.loopBeginSec);
    EXPECT_EQ(sa.loopEndSec, st.loopEndSec);
    EXPECT_NEAR(sb.loopBeginSec, 0.1, 1e-12);
    EXPECT_NEAR(sb.loopEndSec, 0.25, 1e-12);
    EXPECT_FALSE(stateOf("gone.mp3").loop);
}

// Sounds made, played and dropped while the mixer runs on a thread of its
// own, as with a device; run under a thread sanitizer this shows any race.
TEST_F(SoundTest, SoundsDecodeAndPlayWhileTheMixerRuns) {
    std::atomic<bool> done{false};
    std::thread mixer([&] {
        // Room for 256 stereo frames, used again for each call on the mixer's thread.
        std::vector<float> buf(2 * 256);
        while (!done.load()) detail::audioMix(buf.data(), 256);
    });
    for (int round = 0; round < 20; ++round) {
        std::vector<Sound> sounds;
        // The names repeat from round to round, but one round's sounds are gone before the next
        // round makes its own.
        for (int i = 0; i < 4; ++i) sounds.push_back(constantSound(4410, 1000, "s" + std::to_string(i) + ".wav"));
        sounds[0].play(0.0);
        sounds[1].playMulti(0.5, 1.0);
        sounds[2].setLoopRangeToEnd(0.0, 0.01);
        sounds[2].play(0.0);
        // sounds[3] goes untouched, perhaps still decoding
    }
    done = true;
    // The thread uses the flag by reference, so it has to finish before the flag goes out of
    // scope; joining also stops the mixing before the log is counted.
    mixer.join();
    const auto& log = detail::soundLogLines();
    // 4410 frames last 0.1 s, and 20 rounds of 4 sounds make 80 load lines, including those for
    // the sounds dropped without being used.
    EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const std::string& l) { return l.ends_with(" load 0.1"); }), 80);
    // One sound per round asks for a loop ending 0.01 s before its end: 0.1 - 0.01 = 0.09.
    EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const std::string& l) { return l.ends_with(" loop 0 0.09"); }), 20);
}

// ---------------------------------------------------------------- sound assets

// The game's kind of preload: counts its calls and loads `bytes`, which a
// test may swap between calls.
struct Preload {
    // Both fields are shared pointers because the registered record holds a copy of this object.
    // Calls made through that copy still count here, and new bytes reach it.
    std::shared_ptr<int> calls = std::make_shared<int>(0);
    std::shared_ptr<std::vector<uint8_t>> bytes = std::make_shared<std::vector<uint8_t>>();
    bool operator()(SoundAssetData& record) const {
        ++*calls;
        record.sound = Sound(reader(*bytes, "GerAssets/se.wav"));
        // Returning false reports a failed load. The bytes start out empty, so loading fails until
        // a test supplies a WAV.
        return !record.sound.isEmpty();
    }
};

TEST_F(SoundTest, AssetPreloadRunsAgainAfterAFailureAndOnceAfterSuccess) {
    Preload pre;
    SoundAssetData data;
    data.onPreload = pre;
    ASSERT_TRUE(SoundAsset::Register(u"seDiary", data));
    EXPECT_EQ(*pre.calls, 0);  // not loaded at registration
    // A name can be registered once; the second attempt is refused and the first record stays.
    EXPECT_FALSE(SoundAsset::Register(u"seDiary", data));
    EXPECT_TRUE(SoundAsset::IsRegistered(u"seDiary"));

    SoundAsset failed(u"seDiary");  // the file is missing
    EXPECT_EQ(*pre.calls, 1);
    EXPECT_TRUE(failed.isEmpty());
    // After a failed load the handle carries the file's name from the preload, not the asset's
    // name; after a successful one it carries the asset's name.
    EXPECT_EQ(toUtf8(failed.name()), "GerAssets/se.wav");
    failed.play();
    EXPECT_FALSE(failed.isPlaying());

    *pre.bytes = wavBytes(44100, 1, 16, 1, pcm16(std::vector<int>(1000, 5)));
    SoundAsset first(u"seDiary");
    // The failure was not remembered as final: the next handle ran the preload again and found the
    // new bytes.
    EXPECT_EQ(*pre.calls, 2);
    EXPECT_FALSE(first.isEmpty());
    EXPECT_EQ(toUtf8(first.name()), "seDiary");
    first.setVolume(0.3);

    SoundAsset again(u"seDiary");  // a handle to the same sound
    EXPECT_EQ(*pre.calls, 2);
    // Nothing set a volume on this handle, so reading 0.3 proves that it shares the first one's
    // sound.
    EXPECT_EQ(again.volume(), 0.3);
    again.play();
    EXPECT_TRUE(first.isPlaying());
}

TEST_F(SoundTest, AssetRecordsAreCopiedAndUnknownNamesGiveEmptySounds) {
    Preload pre;
    *pre.bytes = wavBytes(44100, 1, 16, 1, pcm16(std::vector<int>(100, 5)));
    {
        SoundAssetData data;
        data.onPreload = pre;
        data.loadImmediately = true;
        ASSERT_TRUE(SoundAsset::Register(u"seNow", data));
        // The preload ran during registration but filled the kit's copy, so the caller's record
        // still holds its empty sound.
        EXPECT_TRUE(data.sound.isEmpty());  // the kit loaded its own copy
    }
    EXPECT_EQ(*pre.calls, 1);
    SoundAsset now(u"seNow");
    EXPECT_EQ(*pre.calls, 1);
    EXPECT_FALSE(now.isEmpty());

    SoundAsset unknown(u"seNobody");
    EXPECT_TRUE(unknown.isEmpty());
    // An unregistered name gives an empty sound that still carries the name asked for.
    EXPECT_EQ(toUtf8(unknown.name()), "seNobody");
    EXPECT_FALSE(SoundAsset::IsRegistered(u"seNobody"));

    SoundAssetData noCallback;
    SoundAsset::Register(u"seBare", noCallback);
    EXPECT_EQ(toUtf8(SoundAsset(u"seBare").name()), "seBare");

    // The assets outlive their handles and keep sounding.
    now.play();
    { SoundAsset(u"seNow").playMulti(0.3, 1.0); }
    // The temporary handle that started the voice is already gone, and the voice is still counted.
    EXPECT_EQ(stateOf("seNow").voices, 1);
    SoundAsset::UnregisterAll();
    EXPECT_FALSE(SoundAsset::IsRegistered(u"seNow"));
}

}  // namespace
