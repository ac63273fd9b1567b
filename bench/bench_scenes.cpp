// Whole frames of the game's busiest scenes, run headless on the real
// archive at 720 x 576: the title menu left idle for a minute, the true
// ending's stretch of rising particles and steam, and room frames while the
// text box shows a text. Each run times every frame step, from the end of
// one presented frame to the next, and reports the median and the worst.
#include "game/Endings.hpp"
#include "game/Game.hpp"
#include "game/SaveFile.hpp"
#include "kit/headless.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Frame times of one run, in milliseconds, with the frames chosen by `counts`.
struct FrameTimes {
    std::vector<double> ms;
    Clock::time_point last{};
    bool started = false;

    // Called at the start of every hook: the time since the last one ended.
    void frame(bool counts) {
        const Clock::time_point now = Clock::now();
        if (started && counts) ms.push_back(std::chrono::duration<double, std::milli>(now - last).count());
    }
    // Called at the end of every hook.
    void resume() {
        last = Clock::now();
        started = true;
    }
    double median() const {
        if (ms.empty()) return 0.0;
        std::vector<double> s = ms;
        std::nth_element(s.begin(), s.begin() + std::ptrdiff_t(s.size() / 2), s.end());
        return s[s.size() / 2];
    }
    double worst() const { return ms.empty() ? 0.0 : *std::max_element(ms.begin(), ms.end()); }
};

// A scratch folder for the run's Save/ (removed afterwards).
std::string scratchFolder() {
    std::string t = (std::filesystem::temp_directory_path() / "tolvane-bench-XXXXXX").string();
    if (!mkdtemp(t.data())) return std::filesystem::temp_directory_path().string();
    return t;
}

// Runs `scene` on a MainState set up as start-up and the outer loop's pass
// leave it, with the real archive; `hook` sees every frame.
void runScene(const std::function<void(MainState&)>& scene, const s3d::headless::FrameHook& hook) {
    s3d::headless::Options options;
    options.archiveFile = std::string(TOLVANE_BUILD_DIR) + "/Assets.s3a";
    options.dir = scratchFolder();
    options.printMessages = false;
    s3d::headless::run(
        options,
        [&] {
            MainState m;
            m.windowScale = 3;
            s3d::setBackground(m.backgroundColor);
            m.assetArchive = s3d::FileArchive(m.archivePath);
            m.tipTitles = makeTipTitles();
            readTipFlags(m.tipFlags);
            m.titleMusic = VolumeSound(m.assetArchive, kTitleMusic.path, kTitleMusic.volume);
            m.roomMusic = VolumeSound(m.assetArchive, kRoomMusic.path, kRoomMusic.volume);
            m.endingMusic = VolumeSound(m.assetArchive, kEndingMusic.path, kEndingMusic.volume);
            m.creditsMusic = VolumeSound(m.assetArchive, kCreditsMusic.path, kCreditsMusic.volume);
            registerSoundEffects(m.archivePath);
            s3d::setWindowSize(720, 576);
            beginPass(m);
            scene(m);
        },
        hook);
    std::error_code ec;
    std::filesystem::remove_all(options.dir, ec);
}

void report(benchmark::State& state, const FrameTimes& t) {
    state.SetIterationTime(t.median() / 1000.0);
    state.counters["median_ms"] = t.median();
    state.counters["worst_ms"] = t.worst();
    state.counters["frames"] = double(t.ms.size());
}

// The title menu left alone for a minute (3600 frames) from its first
// frame: the fade-in, then the menu with steam lines and rising dots.
void BM_TitleIdleMinute(benchmark::State& state) {
    for (auto _ : state) {
        FrameTimes t;
        runScene([](MainState& m) { runTitleMenu(m); },
                 [&](s3d::headless::FrameView& v) {
                     t.frame(true);
                     if (t.ms.size() >= 3600) v.input.close();
                     t.resume();
                 });
        report(state, t);
    }
}
BENCHMARK(BM_TitleIdleMinute)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(3);

// The true ending after the week that leads to it, clicked through every
// other frame; the frames counted are those of the stretch in which rising
// particles and up to nine steam lines drift over the fading picture.
void BM_TrueEndingParticles(benchmark::State& state) {
    for (auto _ : state) {
        FrameTimes t;
        Game* game = nullptr;
        bool seen = false;
        double lastClock = 0.0;
        runScene(
            [&](MainState& m) {
                Game g(m);
                setUpGame(g);
                const int32_t week[7] = {Radio, Doll, Closet, Backpack, Shelf, Radio, Diary};
                for (int d = 0; d < 7; ++d) g.dayChoices.slots[size_t(d)] = week[d];
                g.dayIndex = 6;
                game = &g;
                runTrueEnding(g);
                game = nullptr;
            },
            [&](s3d::headless::FrameView& v) {
                // the pause before the credits ends the stretch
                const bool slept = s3d::clockSeconds() - lastClock > 1.0;
                lastClock = s3d::clockSeconds();
                if (seen && slept) v.input.close();
                const bool busy = game && game->roomEffects.count() > 0 && !v.input.closed;
                t.frame(busy);
                seen |= busy;
                if (v.step % 2 == 0) v.input.click(10, 10);
                t.resume();
            });
        report(state, t);
    }
}
BENCHMARK(BM_TrueEndingParticles)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(3);

// The first day in the room, clicked on every 40th frame: the frames
// counted are room frames (the room's frame counter moved) in which the
// text box holds a text.
void BM_RoomFrameWithTextBox(benchmark::State& state) {
    for (auto _ : state) {
        FrameTimes t;
        Game* game = nullptr;
        int32_t lastCounter = -1;
        runScene(
            [&](MainState& m) {
                Game g(m);
                setUpGame(g);
                game = &g;
                runDayLoop(g);
                game = nullptr;
            },
            [&](s3d::headless::FrameView& v) {
                bool counts = false;
                if (game) {
                    counts = game->frameCounter != lastCounter && !game->m.textBox.text.empty();
                    lastCounter = game->frameCounter;
                }
                t.frame(counts);
                if (v.step % 40 == 0) v.input.click(10, 10);
                if (v.step >= 2400) v.input.close();
                t.resume();
            });
        report(state, t);
    }
}
BENCHMARK(BM_RoomFrameWithTextBox)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(3);

}  // namespace
