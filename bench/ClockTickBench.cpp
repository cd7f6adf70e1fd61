// The idle cost of a dock with a clock: one tick of a clock that shows seconds, from the timer's
// wake-up to the face the tile repaints (its strings, or its hands), in a named time zone.
#include "SimulatedMac.hpp"
#include "Views/Widgets/ClockWidgetView.hpp"

#include <benchmark/benchmark.h>

using namespace korvane;

static void BM_ClockTick(benchmark::State& state) {
    SimulatedMac mac;
    const auto format = state.range(0) == 0 ? DockWidget::ClockConfiguration::Format::digital24
                                            : DockWidget::ClockConfiguration::Format::analog;
    ClockWidgetView clock({format, true, true, "Europe/Paris"}, DockStyle::defaultStyle(), mac.loop());
    // The tile repaints on each announcement, as the desktop widget does.
    std::size_t painted = 0;
    Cancellable repaint = clock.ticker().now.sink([&](Date) {
        const auto face = clock.face();
        benchmark::DoNotOptimize(face);
        ++painted;
    });
    clock.appear();
    for (auto _ : state) {
        mac.loop().advance(1);
    }
    state.counters["repaints_per_tick"] =
        static_cast<double>(painted - 2) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ClockTick)->Arg(0)->Arg(1)->ArgNames({"analog"})->Unit(benchmark::kMicrosecond);
