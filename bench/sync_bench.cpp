// Another computer's change to a settings file of 1,000 and 10,000 memos: reading it with the
// start-up's reader; a plain reload (every memo of the file known on both computers, one memo
// moved there); and the merge of a file written before this computer's latest version reached the
// other one (a tenth of the memos made here are missing from it and stay, and what this computer
// knows of its versions is written to its state file), on a running program on the fake platform.
// The merge should cost no more than twice the plain reload. Then a file of 10,000 and 100,000 memos
// arriving at a program that shows one, every record new here: it should grow with the memos, no faster, and
// with its windows in batches the step taken at once stays under 100 ms at 100,000 (read off the event
// thread, the step left is the records applied; going back to one memo takes the others down). The
// counter windowsMade must stay 0: no window is re-created. Run with --benchmark_repetitions=N to see the
// median.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "app/handlers.h"
#include "common/cp932.h"
#include "fake/fake_platform.h"
#include "model/memo_set.h"
#include "model/program.h"
#include "model/sync.h"

namespace {

using namespace kamiba;

std::string Record(int i, int shift) {
    const int left = (i % 40) * 240 + shift;
    const int top = (i / 40) * 240 % 7200;
    return "\"0000000000\"," + std::to_string(top) + "," + std::to_string(left) +
           ",2250,1125,2160,1035,\"メモ " + std::to_string(i) +
           " 買い物: 牛乳、卵、パン\",\"IPAGothic\",9,0,0,8454143,0,\"\"\r\n";
}

// The file of memos 0 to count - 1 with the middle one moved by shift twips.
std::string File(int count, int shift) {
    std::string file;
    for (int i = 0; i < count; ++i) file += Record(i, i == count / 2 ? shift : 0);
    return EncodeCp932(file).bytes;
}

void BM_StartUpRead(benchmark::State& state) {
    const int memos = static_cast<int>(state.range(0));
    FakePlatform platform;
    platform.WriteSettingsBytes(File(memos, 0));
    SettingsFile file(platform.settingsPath);
    MemoFields fresh;
    for (auto _ : state) {
        ParsedSettings parsed = file.Load(fresh);
        benchmark::DoNotOptimize(parsed.memos.data());
    }
    state.SetItemsProcessed(state.iterations() * memos);
}
BENCHMARK(BM_StartUpRead)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The other computer's two versions (the middle memo moved, and moved again), applied in turn; with madeHere,
// a tenth of the memos were made here and saved first, and neither version holds them.
void Reload(benchmark::State& state, bool madeHere) {
    const int memos = static_cast<int>(state.range(0));
    const int fromFile = madeHere ? memos - memos / 10 : memos;
    FakePlatform platform;
    Program program(platform);
    const std::string versions[2] = {File(fromFile, 120), File(fromFile, 240)};
    platform.WriteSettingsBytes(File(fromFile, 0));
    if (!StartUp(program, "")) std::abort();
    if (madeHere) {
        for (int i = fromFile; i < memos; ++i) {
            const int slot = FindFreeMemoSlot(program);
            Memo& m = SlotMemo(program, slot);
            m.tag = std::to_string(slot);
            m.label1.caption = "ここで " + std::to_string(i);
            m.left = (i % 40) * 240;
            m.top = 7200;
            SyncMemoWindow(program, slot);
        }
        if (!SaveAllMemos(program)) std::abort();
    }
    const std::size_t made = platform.createdSlots.size();
    int next = 0;
    for (auto _ : state) {
        state.PauseTiming();
        platform.ReplaceSettingsBehind(versions[next]);
        next = 1 - next;
        state.ResumeTiming();
        if (!ReloadSettingsFile(program)) std::abort();
    }
    state.counters["windowsMade"] = static_cast<double>(platform.createdSlots.size() - made);
    if (CountMemos(program) != memos) std::abort();
    state.SetItemsProcessed(state.iterations() * memos);
}

void BM_PlainReload(benchmark::State& state) {
    Reload(state, false);
}
BENCHMARK(BM_PlainReload)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_MergeBeforeOursArrived(benchmark::State& state) {
    Reload(state, true);
}
BENCHMARK(BM_MergeBeforeOursArrived)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// A file of many more memos arriving at a program that shows one: every record is new here.
// With batches (the second argument 1) the windows follow from the event loop, as in the program: the
// time is the step that runs at once (the file read and its records applied), which the program cannot
// answer during; the batches that follow are not timed.
void BM_LargeFileArrives(benchmark::State& state) {
    const int memos = static_cast<int>(state.range(0));
    const bool batches = state.range(1) != 0;
    const std::string large = File(memos, 0);
    for (auto _ : state) {
        state.PauseTiming();
        auto platform = std::make_unique<FakePlatform>();
        platform->batchFiles = batches;
        auto program = std::make_unique<Program>(*platform);
        platform->WriteSettingsBytes(File(1, 0));
        if (!StartUp(*program, "")) std::abort();
        platform->ReplaceSettingsBehind(large);
        state.ResumeTiming();
        if (!ReloadSettingsFile(*program)) std::abort();
        state.PauseTiming();
        while (program->FileBatchAsked) OnFileBatch(*program);
        if (CountMemos(*program) != memos || platform->Windows().size() != static_cast<std::size_t>(memos))
            std::abort();
        // The fake windows' own teardown is no part of the program's work.
        program.reset();
        platform.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * memos);
}
BENCHMARK(BM_LargeFileArrives)
    ->Args({10000, 0})
    ->Args({100000, 0})
    ->Args({100000, 1})
    ->ArgNames({"memos", "batches"})
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);

// The same file read and parsed off the event thread, as the program does with a large file: the time
// is what the event thread does (the watcher's call, which starts the read, and the records applied
// when it ends), with the windows in batches; the read itself is not timed. Then the file that goes
// back to one memo (small, read at once): its step at once takes the records of all the others down.
void BM_LargeFileArrivesReadElsewhere(benchmark::State& state) {
    const int memos = static_cast<int>(state.range(0));
    const bool leaves = state.range(1) != 0;
    const std::string large = File(memos, 0);
    for (auto _ : state) {
        state.PauseTiming();
        auto platform = std::make_unique<FakePlatform>();
        platform->batchFiles = true;
        auto program = std::make_unique<Program>(*platform);
        platform->WriteSettingsBytes(File(1, 0));
        if (!StartUp(*program, "")) std::abort();
        platform->holdBackgroundWork = true;
        platform->ReplaceSettingsBehind(large);
        // The read ends: the records are applied; only the apply counts when timed.
        const auto arrive = [&](bool timed) {
            if (OnSettingsFileChanged(*program) || platform->backgroundWork.size() != 1) std::abort();
            auto [work, done] = std::move(platform->backgroundWork.front());
            platform->backgroundWork.pop_front();
            if (timed) state.PauseTiming();
            work();
            if (timed) state.ResumeTiming();
            done();
        };
        if (leaves) {
            arrive(false);
            while (program->FileBatchAsked) OnFileBatch(*program);
            platform->ReplaceSettingsBehind(File(1, 0));
            state.ResumeTiming();
            OnSettingsFileChanged(*program);
        } else {
            state.ResumeTiming();
            arrive(true);
        }
        state.PauseTiming();
        while (program->FileBatchAsked) OnFileBatch(*program);
        if (CountMemos(*program) != (leaves ? 1 : memos)) std::abort();
        program.reset();
        platform.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * memos);
}
BENCHMARK(BM_LargeFileArrivesReadElsewhere)
    ->Args({10000, 0})
    ->Args({100000, 0})
    ->Args({100000, 1})
    ->ArgNames({"memos", "leaves"})
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
