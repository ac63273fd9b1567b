// Speed of the kit's text drawing: the game draws its running texts anew
// every frame, so a line of text from the glyph cache must cost far less
// than a frame. Target: an 80-character line at size 11 under 0.1 ms.
#include "kit/internal.hpp"

#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>

namespace {

// Registers DejaVu Sans from the disk once; false when it is not installed.
bool registerBenchFont() {
    static const bool ok = [] {
        std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
        auto bytes = std::make_shared<std::vector<uint8_t>>(std::istreambuf_iterator<char>(in),
                                                            std::istreambuf_iterator<char>());
        return !bytes->empty() && s3d::registerFont(s3d::ArchivedFileReader(u"DejaVuSans.ttf", bytes));
    }();
    return ok;
}

void BM_FontLine80AtSize11(benchmark::State& state) {
    if (!registerBenchFont()) {
        state.SkipWithError("DejaVu Sans is not installed");
        return;
    }
    s3d::detail::resizeFramebuffer(720, 576);
    s3d::detail::framebuffer().fill(s3d::Color(10, 25, 44));
    const s3d::Font font(11, u"DejaVu Sans");
    // 80 characters of the game's kind of text.
    const s3d::String line = u"Männlicher Grundschulschüler fällt von Balkon – „Arisas Zeit“ … am 30. Dezember.";
    font.draw(line, s3d::Vec2{10, 500}, s3d::Color(237, 226, 209));   // fills the glyph cache
    for (auto _ : state) {
        font.draw(line, s3d::Vec2{10, 500}, s3d::Color(237, 226, 209));
        benchmark::ClobberMemory();
    }
    state.counters["chars"] = double(line.size());
}
BENCHMARK(BM_FontLine80AtSize11)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
