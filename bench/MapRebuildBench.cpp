// What the track map costs the message thread, whose timer runs every 33 ms.

#include "FigureTable.h"
#include "map/redetect/FrameDetection.h"
#include "support/SessionRig.h"

#include <benchmark/benchmark.h>

namespace bt6::bench {
namespace {

/// A session whose snare lane has that many measured hits, every tenth with an edit.
struct MeasuredTrack : test::SessionRig {
    explicit MeasuredTrack(std::int64_t hitCount) : SessionRig(Source::File)
    {
        // A whole number of 256-frame columns, 10240 / 256 = 40, so each hit takes the same count
        // of columns and none is cut.
        constexpr std::int64_t spacing = 256 * 40;

        engine->exchangeLaneInstrument(lane, drums::makeInstrument({.bands = 4, .takes = 4}));
        analyse(test::trackOf(test::shortStroke(drums::Drum::Snare), {5000}, spacing));
        const map::Hit first = hits().front();
        // A copy, because the loop below appends to this same lane's columns, and growing them
        // would invalidate iterators into them. It must hold at least 40 entries, as each hit
        // copies that many.
        const auto columns = store.trackFeatures.columns[lane];

        std::vector<map::Hit> all;
        for (std::int64_t i = 0; i < hitCount; ++i) {
            auto& hit = all.emplace_back(first);
            hit.position += i * spacing;
            // Each hit pushes a capture under its own position, filled from the first hit's
            // window, instead of sharing the first hit's serial.
            hit.captureSerial = store.captureRing.push(lane, hit.position, store.captureRing.windowOf(first.captureSerial));
            std::copy_n(columns.begin(), spacing / 256, std::back_inserter(store.trackFeatures.columns[lane]));
        }
        session.setTimelineLength(hitCount * spacing);
        setHits(all);

        // Every tenth hit from index 0 is edited, so 5000 hits give 500 edits, all inside one
        // batch.
        session.plans.beginBatch();
        for (std::size_t i = 0; i < all.size(); i += 10)
            session.edits.velocityHitEdit(lane, all[i].position, 0.4f);
        session.plans.endBatch();
        runJobs();
    }
};

void rebuildMap(benchmark::State& state)
{
    MeasuredTrack track(state.range());
    for (auto _ : state) {
        track.session.rebuildMap();
        // The stop runs with the clock paused, so its time does not count as part of the rebuild.
        state.PauseTiming();
        track.stop();
        state.ResumeTiming();
    }
    state.counters["fromCache"] = track.session.plans.planStats().cacheHits;
}
// Each argument is a hit count and ends the name of its run, which is how the figure below comes
// to name rebuildMap/5000.
BENCHMARK(rebuildMap)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);

void idleMapTick(benchmark::State& state)
{
    MeasuredTrack track(state.range());
    for (auto _ : state)
        track.session.tick();
}
BENCHMARK(idleMapTick)->Arg(5000)->Unit(benchmark::kMillisecond);

void previewDetection(benchmark::State& state)
{
    const MeasuredTrack track(state.range());
    // Settings and columns are made ahead of the loop, so that only the detection is timed.
    const auto settings = map::makeDetectionRunSettings({}, track.rate, 1, map::laneDetectionOptions);
    const auto columns = track.store.trackFeatures.columnView(track.lane);
    for (auto _ : state)
        benchmark::DoNotOptimize(map::detectFromFrames(columns, map::wholeTimeline, settings));
}
BENCHMARK(previewDetection)->Arg(5000)->Unit(benchmark::kMillisecond);

BT6_FIGURE({"Map rebuild, 5000 measured hits, 500 edits", "rebuildMap/5000", cpuMs, Aim::Below, 33.0, "ms"});
BT6_FIGURE({"Idle map tick, 5000 hits", "idleMapTick/5000", cpuMs, Aim::None, 0.0, "ms"});

} // namespace
} // namespace bt6::bench
