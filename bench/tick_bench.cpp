// One tick of the periodic timer on the fake platform with 1,000 macro memos (each with a 日時 macro)
// and 100 clock memos: once with the clock standing still (nothing changes on screen), once with the
// shown seconds changing at every tick (every macro memo gets a new text). Run with
// --benchmark_repetitions=N to see the median.
#include <benchmark/benchmark.h>

#include <string>

#include "app/handlers.h"
#include "common/cp932.h"
#include "fake/fake_platform.h"
#include "model/program.h"

namespace {

using namespace kamiba;

std::string Record(const std::string& options, int i, const std::string& text) {
    const int left = (i % 40) * 240;
    const int top = (i / 40) * 240 % 7200;
    return "\"" + options + "\"," + std::to_string(top) + "," + std::to_string(left) +
           ",2250,1125,2160,1035,\"" + text + "\",\"IPAGothic\",9,0,0,8454143,0,\"\"\r\n";
}

// 1,000 macro memos and 100 clock memos on a started program.
void StartBusyProgram(FakePlatform& platform, Program& program, const std::string& pattern) {
    std::string file;
    for (int i = 0; i < 1000; ++i) {
        file +=
            Record("0010000000", i, "メモ " + std::to_string(i) + " 今日は $(日時," + pattern + ")$ です");
    }
    for (int i = 1000; i < 1100; ++i) file += Record("0200000000", i, "clock");
    platform.WriteSettingsBytes(EncodeCp932(file).bytes);
    platform.now = DateTime{
        std::chrono::year_month_day{std::chrono::year{1995}, std::chrono::month{3}, std::chrono::day{15}}, 14,
        7, 0};
    if (!StartUp(program, "")) std::abort();
    OnTick(program);  // the first tick also builds the calendars: not the steady state
}

void BM_TickUnchanged(benchmark::State& state) {
    FakePlatform platform;
    Program program(platform);
    StartBusyProgram(platform, program, "yyyy/mm/dd");
    for (auto _ : state) OnTick(program);
}
BENCHMARK(BM_TickUnchanged)->Unit(benchmark::kMillisecond);

void BM_TickEveryTextChanges(benchmark::State& state) {
    FakePlatform platform;
    Program program(platform);
    StartBusyProgram(platform, program, "yyyy/mm/dd hh:mm:ss");
    for (auto _ : state) {
        platform.now.second = (platform.now.second + 1) % 60;
        OnTick(program);
    }
}
BENCHMARK(BM_TickEveryTextChanges)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
