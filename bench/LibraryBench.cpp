// What a large library costs when nothing in it has changed.

#include "FigureTable.h"
#include "drums/Sets.h"
#include "library/hub/LibraryHubEnv.h"
#include "library/ranking/Ranking.h"
#include "support/PrivateHome.h"

#include <benchmark/benchmark.h>

#include <filesystem>

namespace bt6::bench {
namespace {

/// That many audio files, which are links to one that has been measured.
struct LargeLibrary {
    explicit LargeLibrary(std::int64_t fileCount)
    {
        const auto env = core::juceLibraryHubEnv(test::scratchPath(""));
        const auto original = drums::writeWav(test::scratchPath("snare.wav"), stroke, lib::analysisRate);
        lib::IndexRecord record = *lib::indexSampleFile(original, nullptr, env.measureAudio);
        for (std::int64_t i = 0; i < fileCount; ++i) {
            // A hundred files to a folder: number 250 becomes 2/250.wav. A hard link shares the
            // original's data, size and modification time, so one measurement can stand for every
            // path.
            record.path = folder + "/" + std::to_string(i / 100) + "/" + std::to_string(i) + ".wav";
            std::filesystem::create_directories(std::filesystem::path(record.path).parent_path());
            // Spreads the first feature over the thousandths from 0 to 0.999, so that the records
            // differ: file 1 gets 0.919, file 2 gets 0.838. The values repeat after 1000 files.
            record.articulations[0].features[0] = static_cast<double>(i * 7919 % 1000) / 1000.0;
            std::filesystem::create_hard_link(original, record.path);
            store.upsert(record);
        }
    }

    // Removes the links only: the original lies outside this folder.
    ~LargeLibrary() { std::filesystem::remove_all(folder); }

    /// Each library in a folder of its own, inside the home folder that the benchmarks share.
    const std::string folder = test::scratchPath("library" + std::to_string(++made));
    const std::vector<float> stroke = drums::render({}, lib::analysisRate);
    lib::IndexStore store;

private:
    // The benchmark library may call a function several times, and each call builds its own
    // library. A new number keeps create_hard_link from meeting a path that already exists, which
    // it would refuse.
    static inline int made = 0;
};

void rescanUnchangedLibrary(benchmark::State& state)
{
    LargeLibrary library(state.range(0));
    // The count is checked in each pass, since a scan that took files for changed would be timing
    // other work.
    for (auto _ : state)
        if (lib::scanFolder(library.folder, library.store, {}).unchanged != std::uint64_t(state.range(0)))
            state.SkipWithError("files were taken for changed");
}
BENCHMARK(rescanUnchangedLibrary)->Arg(10'000)->Unit(benchmark::kMillisecond);

void rankLibraryAgainstEightHits(benchmark::State& state)
{
    const LargeLibrary library(state.range(0));
    // The snapshot and the eight equal hits are made before the loop, so the timing covers the
    // ranking alone.
    const lib::IndexSnapshot index{std::make_shared<const std::vector<lib::IndexRecord>>(library.store.records())};
    lib::Pa6 hit{library.stroke};
    hit.samples.resize(12288);
    const auto hits = std::make_shared<const std::vector<lib::Pa6>>(8, hit);
    for (auto _ : state)
        benchmark::DoNotOptimize(lib::rankLibrary(index, 1, hits));
}
BENCHMARK(rankLibraryAgainstEightHits)->Arg(10'000)->Unit(benchmark::kMillisecond);

BT6_FIGURE({"Library rescan, 10,000 unchanged files", "rescanUnchangedLibrary/10000", wallMs, Aim::Below, 1000.0, "ms"});
BT6_FIGURE({"Library ranking, 10,000 files against 8 hits", "rankLibraryAgainstEightHits/10000", cpuMs, Aim::Below, 100.0, "ms"});

} // namespace
} // namespace bt6::bench
