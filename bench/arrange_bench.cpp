// One arrangement of 1,000 memos on the recording fake platform: building the sorted list and placing
// every memo, by each of the four orders, and the whole command with its rewrite of the settings file.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "app/command_table.h"
#include "app/handlers.h"
#include "arrange/arrange.h"
#include "common/cp932.h"
#include "fake/fake_platform.h"
#include "model/program.h"

namespace {

using namespace kamiba;

// A started program with count memos scattered over the screen and beyond its left edge, with a
// few lines of Japanese text, several widths and colours.
struct Desk {
    explicit Desk(int count) : program(std::make_unique<Program>(platform)) {
        std::string file;
        for (int i = 0; i < count; ++i) {
            const int left = (i * 7919) % 12000 - 3000;
            const int top = (i * 104729) % 7000;
            const int width = 1500 + (i % 7) * 300;
            const int height = 600 + (i % 5) * 150;
            const unsigned back = (static_cast<unsigned>(i) * 40503u) % 0x1000000u;
            file += "\"0000000000\"," + std::to_string(top) + "," + std::to_string(left) + "," +
                    std::to_string(width) + "," + std::to_string(height) + "," + std::to_string(width - 90) +
                    "," + std::to_string(height - 90) + ",\"" +
                    (i % 3 == 0 ? "買い物：牛乳、卵" : "Meeting ") + std::to_string(i) +
                    "\r\n会議は３時～\",\"IPAGothic\",9,0,0," + std::to_string(back) + ",0,\"\"\r\n";
        }
        platform.WriteSettingsBytes(EncodeCp932(file).bytes);
        StartUp(*program, "");
    }

    FakePlatform platform;
    std::unique_ptr<Program> program;
};

// The list and the placement, without the save.
template <void (*Place)(Program&, const ArrangeList&)>
void ListAndPlace(benchmark::State& state, std::string_view side, std::string_view order) {
    Desk desk(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        const ArrangeList list = BuildArrangeList(*desk.program, side, order);
        Place(*desk.program, list);
        benchmark::DoNotOptimize(&desk.program->Memos);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_ColumnsRightByPosition(benchmark::State& state) {
    ListAndPlace<PlaceColumnsRight>(state, kSideRight, kOrderPosition);
}
void BM_CascadeLeftByPosition(benchmark::State& state) {
    ListAndPlace<PlaceCascadeLeft>(state, kSideLeft, kOrderPosition);
}
void BM_ColumnsLeftByText(benchmark::State& state) {
    ListAndPlace<PlaceColumnsLeft>(state, kSideLeft, kOrderText);
}
void BM_ColumnsRightByColour(benchmark::State& state) {
    ListAndPlace<PlaceColumnsRight>(state, kSideRight, kOrderColour);
}
void BM_ColumnsRightByWidth(benchmark::State& state) {
    ListAndPlace<PlaceColumnsRight>(state, kSideRight, kOrderWidth);
}

// The whole menu command 画面右－並べる, with its rewrite of the settings file.
void BM_CommandWithSave(benchmark::State& state) {
    Desk desk(static_cast<int>(state.range(0)));
    for (auto _ : state) OnMenuCommand(*desk.program, MenuItem::M_FILE_NARABI_RN);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_ColumnsRightByPosition)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CascadeLeftByPosition)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ColumnsLeftByText)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ColumnsRightByColour)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ColumnsRightByWidth)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CommandWithSave)->Arg(1000)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
