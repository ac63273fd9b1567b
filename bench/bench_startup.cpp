// Start-up: the game's Main from its call to its first presented frame, in
// this process, on the embedded archive, with a back end that records when
// frame 1 is presented and then closes the window. Each run starts from
// the embedded archive not yet opened, as a fresh process would.
#include "kit/internal.hpp"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

// No window: notes the time of the first present, then reports the close.
class FirstFrameBackend final : public s3d::detail::Backend {
public:
    Clock::time_point firstPresent{};   // when step 1 was presented
    bool presented = false;             // step 1 was presented

    void setTitle(const s3d::String&) override {}
    void setSize(int32_t, int32_t) override {}
    void present(const s3d::Image&, uint64_t step) override {
        if (step == 1 && !presented) {
            firstPresent = Clock::now();
            presented = true;
        }
    }
    void pace() override {}
    s3d::detail::InputState poll(const s3d::detail::InputState&, uint64_t) override {
        s3d::detail::InputState s;
        s.quit = true;   // the splash and Main end at once
        return s;
    }
    void messageBox(const s3d::String&, const s3d::String&) override {}
    void sleepMs(int32_t) override {}
};

void BM_StartupToFirstFrame(benchmark::State& state) {
    for (auto _ : state) {
        FirstFrameBackend backend;
        s3d::detail::resetKit();
        s3d::detail::restoreEmbeddedArchive();
        s3d::detail::setBackend(&backend);
        const Clock::time_point start = Clock::now();
        Main();
        s3d::detail::setBackend(nullptr);
        if (!backend.presented) {
            state.SkipWithError("Main presented no frame (is the archive embedded?)");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(backend.firstPresent - start).count());
    }
    s3d::detail::resetKit();
}
BENCHMARK(BM_StartupToFirstFrame)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
