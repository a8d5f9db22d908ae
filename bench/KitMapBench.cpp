// What Kit mode's map costs the message thread while a take that it has mapped plays again: every lane reports the
// stretch it has heard a hundred times a second, and each hit it hears is kept for as long as the playback lasts.

#include "FigureTable.h"
#include "map/kit/KitReconciler.h"

#include <benchmark/benchmark.h>

namespace bt6::bench {
namespace {

constexpr int rate = 48000;
constexpr std::int64_t stretchFrames = rate / 100;
/// The held-out Kit tracks' notes: 1,875 in four minutes.
constexpr double hitsPerSecond = 8.0;

/// A kit map whose every lane counts as analysed, heard again from the start.
struct SecondPlay {
    map::MapStore store;
    map::KitReconciler kit{store};
    std::int64_t heardUntil = 0;
    std::int64_t nextHit = 0;

    SecondPlay()
    {
        store.sessionRate = rate;
        store.kitMode = true;
        for (int lane = 0; lane < core::laneCount; ++lane) {
            store.kitCoverage.markQueued(lane, map::wholeTimeline);
            store.kitCoverage.markAnalysed(lane, map::wholeTimeline, 1);
        }
    }

    static std::int64_t runOf(int lane) noexcept { return lane + 1; }

    /// The hits of the stretch's lanes, then the stretches, as the capture feed hands them over.
    void hearStretch(bool withHits)
    {
        const std::int64_t end = heardUntil + stretchFrames;
        const auto spacing = static_cast<std::int64_t>(rate / hitsPerSecond);
        for (; withHits && nextHit < end; nextHit += spacing)
            hear(static_cast<int>(nextHit / spacing % core::laneCount), nextHit);
        for (int lane = 0; lane < core::laneCount; ++lane)
            kit.applyCaptureSpan({.position = heardUntil,
                                  .lane = static_cast<std::uint8_t>(lane),
                                  .rangeMode = true,
                                  .rangeId = runOf(lane),
                                  .end = end,
                                  .rangeStart = 0});
        heardUntil = end;
    }

    void hear(int lane, std::int64_t position)
    {
        kit.addConfirmedKitHit({.position = position,
                                .level = 0.5f,
                                .velocity = 0.5f,
                                .lane = static_cast<std::uint8_t>(lane),
                                .rangeMode = true,
                                .rangeId = runOf(lane)});
    }
};

/// A take of that many seconds played again, whole.
void kitSecondPlay(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto play = std::make_unique<SecondPlay>();
        state.ResumeTiming();
        while (play->heardUntil < state.range() * rate)
            play->hearStretch(true);
    }
}
BENCHMARK(kitSecondPlay)->Arg(600)->Arg(1800)->Unit(benchmark::kMillisecond);

/// One stretch of each lane once that many hits have been heard.
void kitStretches(benchmark::State& state)
{
    SecondPlay play;
    for (std::int64_t hit = 0; hit < state.range(); ++hit)
        play.hear(static_cast<int>(hit % core::laneCount), hit * stretchFrames);
    play.heardUntil = state.range() * stretchFrames;
    for (auto _ : state)
        play.hearStretch(false);
}
BENCHMARK(kitStretches)->Arg(4800)->Arg(65536)->Unit(benchmark::kMicrosecond);

BT6_FIGURE({"Kit map, a 10-minute take played again", "kitSecondPlay/600", cpuMs, Aim::None, 0.0, "ms"});
BT6_FIGURE({"Kit map, six lanes' stretches with 65,536 hits heard", "kitStretches/65536", cpuMs, Aim::Below, 1.0,
            "ms"});

} // namespace
} // namespace bt6::bench
