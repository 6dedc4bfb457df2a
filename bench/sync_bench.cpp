// Another computer's change to a settings file of 1,000 memos: reading it with the start-up's reader,
// against reading it and applying it to a running program (fake platform) where one memo changed.
// The counter windowsMade must stay 0: no window is re-created. Run with --benchmark_repetitions=N
// to see the median.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "app/handlers.h"
#include "common/cp932.h"
#include "fake/fake_platform.h"
#include "model/memo_set.h"
#include "model/program.h"
#include "model/sync.h"

namespace {

using namespace kamiba;

constexpr int kMemos = 1000;

std::string Record(int i, int shift) {
    const int left = (i % 40) * 240 + shift;
    const int top = (i / 40) * 240 % 7200;
    return "\"0000000000\"," + std::to_string(top) + "," + std::to_string(left) +
           ",2250,1125,2160,1035,\"メモ " + std::to_string(i) +
           " 買い物: 牛乳、卵、パン\",\"IPAGothic\",9,0,0,8454143,0,\"\"\r\n";
}

// The file with memo 500 moved by shift twips.
std::string File(int shift) {
    std::string file;
    for (int i = 0; i < kMemos; ++i) file += Record(i, i == kMemos / 2 ? shift : 0);
    return EncodeCp932(file).bytes;
}

void BM_StartUpRead(benchmark::State& state) {
    FakePlatform platform;
    platform.WriteSettingsBytes(File(0));
    SettingsFile file(platform.settingsPath);
    MemoFields fresh;
    for (auto _ : state) {
        ParsedSettings parsed = file.Load(fresh);
        benchmark::DoNotOptimize(parsed.memos.data());
    }
    state.SetItemsProcessed(state.iterations() * kMemos);
}
BENCHMARK(BM_StartUpRead)->Unit(benchmark::kMillisecond);

void BM_ReloadOneMemoChanged(benchmark::State& state) {
    FakePlatform platform;
    Program program(platform);
    const std::string versions[2] = {File(0), File(120)};
    platform.WriteSettingsBytes(versions[0]);
    if (!StartUp(program, "")) std::abort();
    const std::size_t made = platform.createdSlots.size();
    int next = 1;
    for (auto _ : state) {
        state.PauseTiming();
        platform.ReplaceSettingsBehind(versions[next]);
        next = 1 - next;
        state.ResumeTiming();
        if (!ReloadSettingsFile(program)) std::abort();
    }
    state.counters["windowsMade"] = static_cast<double>(platform.createdSlots.size() - made);
    if (CountMemos(program) != kMemos) std::abort();
    state.SetItemsProcessed(state.iterations() * kMemos);
}
BENCHMARK(BM_ReloadOneMemoChanged)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
