// Saving and loading the settings file with 1,000 and 10,000 memos, beside floors that move the same
// bytes with the fewest system calls: one write, fsync, rename and fsync of the folder for a save (as
// durable as the save, which syncs the file and then its folder), one read for a load.
// The figures to report are BM_Save / BM_SaveFloor and BM_Load / BM_LoadFloor; BM_SaveComparingAll is
// the save after a change the model did not mark.
// Wall time counts, since fsync waits for the disk. The folder is $KAMIBA_BENCH_DIR, else the
// system's temporary folder.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "durable_write.h"
#include "store/settings_file.h"

namespace {

using namespace kamiba;
namespace fs = std::filesystem;

fs::path BenchFolder() {
    static const fs::path folder = [] {
        const char* env = std::getenv("KAMIBA_BENCH_DIR");
        fs::path base = env != nullptr && *env != '\0' ? fs::path(env) : fs::temp_directory_path();
        std::string tmpl = (base / "kamiba_bench_XXXXXX").string();
        if (::mkdtemp(tmpl.data()) == nullptr) std::abort();
        return fs::path(tmpl);
    }();
    return folder;
}

// Memos as people keep them: a few lines of Japanese text, some with a picture or a macro.
std::vector<MemoFields> MakeMemos(int count) {
    std::vector<MemoFields> memos(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        MemoFields& m = memos[static_cast<std::size_t>(i)];
        m.tag = std::to_string(i);
        m.left = (i * 37) % 12000 - 300;
        m.top = (i * 53) % 9000;
        m.label1.caption = "買い物：牛乳、卵、パン\r\n会議は３時～（第" + std::to_string(i) + "会議室）";
        m.label1.font = {"ＭＳ ゴシック", i % 2 ? 10.5 : 9, i % 3 == 0, false, i % 7 == 0, false};
        if (i % 5 == 0) m.image1.tag = "/home/user/写真/猫" + std::to_string(i) + ".bmp";
        if (i % 11 == 0) {
            m.label1.tag = "0010000000";
            m.label2.caption = "締め切りまで $(yyyy/mm/dd)$";
        }
    }
    return memos;
}

void BM_Save(benchmark::State& state) {
    std::vector<MemoFields> memos = MakeMemos(static_cast<int>(state.range(0)));
    std::vector<MemoFields*> ptrs;
    for (MemoFields& m : memos) ptrs.push_back(&m);
    SettingsFile file((BenchFolder() / "save.ini").string());
    // Every save follows a change, as in use: one memo is dragged by a twip, and the model marks it.
    for (auto _ : state) {
        ++memos[memos.size() / 2].left;
        file.MarkChanged(memos.size() / 2);
        if (!file.Save(ptrs, true)) state.SkipWithError("save failed");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(fs::file_size(file.Path())));
}

// The same change saved without a mark, as after a command that may have changed any memo: every
// record is compared.
void BM_SaveComparingAll(benchmark::State& state) {
    std::vector<MemoFields> memos = MakeMemos(static_cast<int>(state.range(0)));
    std::vector<MemoFields*> ptrs;
    for (MemoFields& m : memos) ptrs.push_back(&m);
    SettingsFile file((BenchFolder() / "all.ini").string());
    for (auto _ : state) {
        ++memos[memos.size() / 2].left;
        if (!file.Save(ptrs)) state.SkipWithError("save failed");
    }
}

// A click that moves nothing: the same bytes again, found unchanged on disk and not written.
void BM_SaveUnchanged(benchmark::State& state) {
    std::vector<MemoFields> memos = MakeMemos(static_cast<int>(state.range(0)));
    std::vector<MemoFields*> ptrs;
    for (MemoFields& m : memos) ptrs.push_back(&m);
    SettingsFile file((BenchFolder() / "unchanged.ini").string());
    if (!file.Save(ptrs)) state.SkipWithError("save failed");
    for (auto _ : state) {
        if (!file.Save(ptrs)) state.SkipWithError("save failed");
    }
    if (file.WriteCount() != 1) state.SkipWithError("an unchanged save wrote the file");
}

void BM_SaveFloor(benchmark::State& state) {
    std::vector<MemoFields> memos = MakeMemos(static_cast<int>(state.range(0)));
    std::vector<const MemoFields*> ptrs;
    for (const MemoFields& m : memos) ptrs.push_back(&m);
    const std::string bytes = EncodeSettings(ptrs).bytes;
    const std::string path = (BenchFolder() / "floor.ini").string();
    for (auto _ : state) {
        if (!DurableWrite(path, BenchFolder().string(), bytes)) state.SkipWithError("floor write failed");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(bytes.size()));
}

void BM_Load(benchmark::State& state) {
    std::vector<MemoFields> memos = MakeMemos(static_cast<int>(state.range(0)));
    std::vector<MemoFields*> ptrs;
    for (MemoFields& m : memos) ptrs.push_back(&m);
    SettingsFile file((BenchFolder() / "load.ini").string());
    if (!file.Save(ptrs)) state.SkipWithError("save failed");
    const MemoFields fresh;
    for (auto _ : state) {
        ParsedSettings parsed = file.Load(fresh);
        if (parsed.memos.size() != memos.size()) state.SkipWithError("load lost memos");
        benchmark::DoNotOptimize(parsed);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(fs::file_size(file.Path())));
}

void BM_LoadFloor(benchmark::State& state) {
    std::vector<MemoFields> memos = MakeMemos(static_cast<int>(state.range(0)));
    std::vector<MemoFields*> ptrs;
    for (MemoFields& m : memos) ptrs.push_back(&m);
    SettingsFile file((BenchFolder() / "loadfloor.ini").string());
    if (!file.Save(ptrs)) state.SkipWithError("save failed");
    const std::size_t size = fs::file_size(file.Path());
    std::string buffer(size, '\0');
    for (auto _ : state) {
        const int fd = ::open(file.Path().c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0 || ::read(fd, buffer.data(), size) != static_cast<ssize_t>(size)) {
            state.SkipWithError("floor read failed");
        }
        if (fd >= 0) ::close(fd);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(size));
}

// The file's contents without any disk: where the time of a save or load goes besides the disk.
void BM_EncodeOnly(benchmark::State& state) {
    std::vector<MemoFields> memos = MakeMemos(static_cast<int>(state.range(0)));
    std::vector<const MemoFields*> ptrs;
    for (const MemoFields& m : memos) ptrs.push_back(&m);
    for (auto _ : state) benchmark::DoNotOptimize(EncodeSettings(ptrs));
}

void BM_ParseOnly(benchmark::State& state) {
    std::vector<MemoFields> memos = MakeMemos(static_cast<int>(state.range(0)));
    std::vector<const MemoFields*> ptrs;
    for (const MemoFields& m : memos) ptrs.push_back(&m);
    const std::string bytes = EncodeSettings(ptrs).bytes;
    const MemoFields fresh;
    for (auto _ : state) benchmark::DoNotOptimize(ParseSettings(bytes, fresh));
}

void Sizes(benchmark::internal::Benchmark* b) {
    b->Arg(1000)
        ->Arg(10000)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(10)
        ->ReportAggregatesOnly(true);
}

BENCHMARK(BM_Save)->Apply(Sizes);
BENCHMARK(BM_SaveComparingAll)->Apply(Sizes);
BENCHMARK(BM_SaveUnchanged)->Apply(Sizes);
BENCHMARK(BM_SaveFloor)->Apply(Sizes);
BENCHMARK(BM_Load)->Apply(Sizes);
BENCHMARK(BM_LoadFloor)->Apply(Sizes);
BENCHMARK(BM_EncodeOnly)->Apply(Sizes);
BENCHMARK(BM_ParseOnly)->Apply(Sizes);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    fs::remove_all(BenchFolder(), ec);
    return 0;
}
