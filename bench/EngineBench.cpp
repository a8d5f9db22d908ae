/*
 * Measures the complete engine on a loop of drum strokes, with one lane, with six lanes that have
 * strips and reverbs switched on, and with those six lanes idle. Each benchmark iteration renders
 * one block, taken from stems that were built beforehand. Two clocks run side by side: the process
 * clock over the whole loop gives the average load, and the thread clock around each render gives
 * the cost of single blocks, from which a percentile is taken.
 */
#include "FigureTable.h"
#include "support/EngineRig.h"

#include <benchmark/benchmark.h>

#include <ctime>

namespace bt6 {
namespace {

constexpr int rate = 44100;
constexpr int blockFrames = 128;
constexpr int blocksPerHit = 43; // eight hits a second
// 8 * 43 * 128 = 44,032 frames, just under a second. As a whole number of blocks and of hit
// intervals, the loop repeats without a cut block or an uneven gap.
constexpr int loopFrames = 8 * blocksPerHit * blockFrames;
constexpr double blockSeconds = static_cast<double>(blockFrames) / rate;

double cpuSeconds(clockid_t clock)
{
    // Zeroed first, so a clock that cannot be read gives 0 instead of an undefined value.
    timespec time{};
    clock_gettime(clock, &time);
    return static_cast<double>(time.tv_sec) + 1e-9 * static_cast<double>(time.tv_nsec);
}

/// A second of eight strokes, each lane at another place in the beat.
test::Signal strokesOf(int lane)
{
    constexpr core::PerLane<drums::Drum> drumOf{drums::Drum::Kick, drums::Drum::Snare, drums::Drum::HiHat,
                                                drums::Drum::Tom,  drums::Drum::Ride,  drums::Drum::Crash};
    std::vector<std::int64_t> onsets;
    // Lane 5 starts at frame 1500 and has its eighth stroke at 1500 + 7 * 5504 = 40,028, still
    // inside the loop.
    for (int frame = lane * 300; frame < loopFrames; frame += blocksPerHit * blockFrames)
        onsets.push_back(frame);
    return test::trackOf(test::shortStroke(drumOf[lane], rate, 0.08), onsets, loopFrames);
}

void switchOnStripAndReverb(test::EngineRig& rig, int lane)
{
    const std::pair<const char*, float> settings[] = {{"gate.on", 1},   {"eq.on", 1},          {"preeq.on", 1},
                                                      {"shaper.on", 1}, {"shaper.attack", 30}, {"verb.on", 1},
                                                      {"verb.mix", 30}};
    for (const auto& [suffix, value] : settings)
        rig.set(params::laneParamId(lane, suffix), value);
    const reverb::ResampledIr twoSeconds{test::noise(2 * rate, 1, 0.01f), test::noise(2 * rate, 2, 0.01f)};
    rig.engine->loadImpulse(lane, &twoSeconds);
}

/// The whole engine in real-time mode. "core%" counts the streamer's thread too; the percentile only the render.
void engineRender(benchmark::State& state, int lanes, bool playing)
{
    test::EngineRig rig(rate, blockFrames, false);
    // The lane count only chooses between the two setups: a number above one means all lanes, not
    // that many.
    const bool isKit = lanes > 1;
    rig.engine->laneBank().mode = isKit ? params::InputMode::Kit : params::InputMode::Drum;
    rig.set("input.mode", isKit ? 2.0f : 1.0f);

    core::PerLane<test::Signal> stems;
    const engine::InstrumentPtr set = drums::makeInstrument(drums::SetRecipe{}, rate);
    for (int lane = 0; lane < core::laneCount; ++lane) {
        stems[lane] = playing ? strokesOf(lane) : test::Signal(loopFrames);
        // In the single-lane setup only the rig's own lane gets an instrument, though stems are
        // built for all.
        if (isKit || lane == rig.lane)
            rig.engine->exchangeLaneInstrument(lane, set);
        if (isKit)
            switchOnStripAndReverb(rig, lane);
    }

    std::vector<double> blockCosts;
    std::size_t hits = 0;
    const double started = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
    for (auto _ : state) {
        const auto blockOf = [&](const test::Signal& stem) {
            // The number of costs stored so far doubles as the block index. After 344 blocks, 344
            // * 128 % 44,032 is 0 and the stem starts over, so a block must add exactly one cost.
            const auto mono = test::part(stem, std::ssize(blockCosts) * blockFrames % loopFrames, blockFrames);
            return engine::ConstStereoSpan(mono, mono);
        };
        auto inputs = engine::LaneInputSet::forSingleLane(blockOf(stems[rig.lane]), rig.lane);
        if (isKit) {
            std::ranges::transform(stems, inputs.laneIn.begin(), blockOf);
            inputs.laneFed.fill(true);
            inputs.rangeMode = true;
        }

        // Read directly around the render, so that preparing the inputs and storing the cost stay
        // out of the block's time.
        const double before = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        rig.renderBlock(inputs);
        blockCosts.push_back(cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - before);
        hits += rig.engine->hitReports().size();
    }

    const double playedSeconds = static_cast<double>(blockCosts.size()) * blockSeconds;
    std::ranges::sort(blockCosts);
    // 20,000 blocks are about 58 s of audio, so 0.58 s of CPU time on all threads would read as 1
    // %.
    state.counters["core%"] = 100.0 * (cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - started) / playedSeconds;
    // Needs the sorted costs. With 20,000 blocks the index is 19,980, which leaves 19 blocks after
    // it. Multiplying before dividing matters, as 999 / 1000 alone is 0 in integers.
    state.counters["p99.9 block%"] = 100.0 * blockCosts[blockCosts.size() * 999 / 1000] / blockSeconds;
    // A check on the load itself: the strokes come about eight times a second in each fed lane, so
    // a much lower rate means that the engine had less to play.
    state.counters["hits/s"] = static_cast<double>(hits) / playedSeconds;
}

// A fixed count keeps the percentile's index the same from run to run.
constexpr int blocksMeasured = 20000;
BENCHMARK_CAPTURE(engineRender, oneLane, 1, true)->Iterations(blocksMeasured);
BENCHMARK_CAPTURE(engineRender, sixLanesWithStripsAndReverbs, core::laneCount, true)->Iterations(blocksMeasured);
BENCHMARK_CAPTURE(engineRender, sixIdleLanes, core::laneCount, false)->Iterations(blocksMeasured);

using bench::Aim;
BT6_FIGURE({"Engine, one lane, 44.1 kHz, 128 frames, 8 hits/s", "engineRender/oneLane", "core%", Aim::Below, 1.0, "% of a core", "render and streamer thread"});
BT6_FIGURE({"Engine, six lanes with strips and 2 s reverbs", "engineRender/sixLanesWithStripsAndReverbs", "core%", Aim::Below, 10.0, "% of a core"});
BT6_FIGURE({"Engine, six lanes: the 99.9th percentile block", "engineRender/sixLanesWithStripsAndReverbs", "p99.9 block%", Aim::Below, 25.0, "% of its duration"});
BT6_FIGURE({"Engine, six idle lanes with strips and reverbs", "engineRender/sixIdleLanes", "core%", Aim::None, 0.0, "% of a core", "aim: next to nothing"});

} // namespace
} // namespace bt6
