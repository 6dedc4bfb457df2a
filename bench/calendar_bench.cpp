// The calendar text (built once a day per calendar memo, and at every picture-calendar drawing)
// and the two clock lines (computed at every tick).
#include <benchmark/benchmark.h>

#include <chrono>

#include "calendar/clock.h"
#include "calendar/text_calendar.h"

namespace {

using namespace std::chrono;

void BuildTextCalendarOfAMonth(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(kamiba::BuildTextCalendar("1995/03"));
}
BENCHMARK(BuildTextCalendarOfAMonth);

void BothClockLines(benchmark::State& state) {
    const kamiba::DateTime now{2019y / May / 1d, 12, 30, 0};
    for (auto _ : state) {
        benchmark::DoNotOptimize(kamiba::WesternClockLine(now));
        benchmark::DoNotOptimize(kamiba::EraClockLine(now));
    }
}
BENCHMARK(BothClockLines);

}  // namespace

BENCHMARK_MAIN();
