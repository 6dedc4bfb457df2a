// A memo sent from outside (the bus's NewMemo, `kamiba --new`) into a running program of 1,000 and
// 10,000 memos on the fake platform, its file on the real disk: the whole request, the save included,
// against BM_DurableWrite, a write of the same file as durable as the save. What the request costs
// beyond the write must not grow with the memos: the figure to report is the difference of the two
// at each size. The folder is $KAMIBA_BENCH_DIR, else the system's temporary folder.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/handlers.h"
#include "app/reach.h"
#include "common/cp932.h"
#include "durable_write.h"
#include "fake/fake_platform.h"
#include "model/memo_set.h"
#include "model/program.h"

namespace {

using namespace kamiba;
namespace fs = std::filesystem;

std::string File(int count) {
    std::string file;
    for (int i = 0; i < count; ++i) {
        file += "\"0000000000\"," + std::to_string((i / 40) * 240 % 7200) + "," +
                std::to_string((i % 40) * 240) + ",2250,1125,2160,1035,\"メモ " + std::to_string(i) +
                " 買い物: 牛乳、卵、パン\",\"IPAGothic\",9,0,0,8454143,0,\"\"\r\n";
    }
    return EncodeCp932(file).bytes;
}

struct Running {
    explicit Running(int count) : program(platform) {
        if (const char* dir = std::getenv("KAMIBA_BENCH_DIR"); dir != nullptr && *dir != '\0') {
            platform.settingsPath = (fs::path(dir) / "new_memo.ini").string();
        }
        platform.WriteSettingsBytes(File(count));
        if (!StartUp(program, "")) std::abort();
    }
    FakePlatform platform;
    Program program;
};

// Each request adds a memo; a run makes 300 of them, so the count stays near its size.
void BM_NewMemo(benchmark::State& state) {
    Running run(static_cast<int>(state.range(0)));
    int n = 0;
    for (auto _ : state) AddMemoFromText(run.program, "外から " + std::to_string(n++));
    if (!run.platform.errorLines.empty()) state.SkipWithError("a save failed");
}

void BM_DurableWrite(benchmark::State& state) {
    Running run(static_cast<int>(state.range(0)));
    const std::string bytes = *run.platform.SettingsBytes();
    const fs::path folder = fs::path(run.platform.settingsPath).parent_path();
    const std::string path = (folder / "floor.ini").string();
    for (auto _ : state) {
        if (!DurableWrite(path, folder.string(), bytes)) state.SkipWithError("floor write failed");
    }
}

void Sizes(benchmark::internal::Benchmark* b) {
    b->Arg(1000)->Arg(10000)->Iterations(300)->Unit(benchmark::kMillisecond)->UseRealTime();
}
BENCHMARK(BM_NewMemo)->Apply(Sizes);
BENCHMARK(BM_DurableWrite)->Apply(Sizes);

}  // namespace

BENCHMARK_MAIN();
