/*
 * Turns the analysed part of a mismatch span stale and takes back what the track map derived from
 * it. The stale ranges drive the rest: onset memory, excluded feature columns and edit anchors
 * change only inside them, and only in lanes that the map has enabled. A trace is written on every
 * call, even when nothing became stale.
 */
#include "map/capture/Mismatches.h"

namespace bt6::map {
namespace {

constexpr std::uint16_t traceMismatch = 0x0304;

diag::TraceArgs describe(const engine::MismatchSpan& mismatch, std::int64_t staleFrames) noexcept
{
    constexpr std::size_t tracedSamples = 3;

    diag::TraceArgs args{mismatch.start, mismatch.end, mismatch.blocks, mismatch.mismatchingBlocks,
                         mismatch.samples.size()};
    for (std::size_t i = 0; i < tracedSamples; ++i) {
        // Absent samples are padded with noPosition, so that staleFrames keeps its place in the
        // trace.
        const auto sample = i < mismatch.samples.size() ? mismatch.samples[i] : engine::MismatchSpan::Sample{noPosition};
        args.add(sample.position);
        // Each word goes out as bytes 0, 2, 1, 3, so 0x44332211 is traced as 0x11, 0x33, 0x22,
        // 0x44.
        for (const std::uint32_t word : {sample.expected, sample.live})
            for (const int byte : {0, 2, 1, 3})
                args.add(word >> 8 * byte & 0xFF);
    }
    args.add(staleFrames);
    return args;
}

} // namespace

bool applyMismatch(MapStore& store, const engine::MismatchSpan& mismatch)
{
    const Range span{mismatch.start, mismatch.end};
    // Must run before markStaleAll, since it selects by the Analysed state that the marking takes
    // away.
    for (int lane = 0; lane < core::laneCount; ++lane)
        if (store.trackCoverage.laneEnabled[lane])
            store.heardOverTake[lane].add(
                store.trackCoverage.rangesInState(lane, CoverageState::Analysed).clipped(span));
    const RangeSet stale = store.trackCoverage.markStaleAll(span);
    store.trace(traceMismatch, describe(mismatch, stale.totalLength()));

    auto& map = store.trackMap;
    for (int lane = 0; lane < core::laneCount; ++lane) {
        if (!map.laneEnabled[lane])
            continue;
        for (const Range range : stale) {
            eraseKeysIn(map.lanes[lane].onsetMemory, range);
            store.trackFeatures.subtractExcluded(lane, {columnsOf(range, store.decimation)});
        }
    }
    // An anchor that was already missing stays so, and the edit itself remains in the list.
    for (HitEdit& edit : map.edits)
        edit.anchorMissing |= map.isEnabled(edit.lane) && stale.contains(edit.position);
    return !stale.empty();
}

} // namespace bt6::map
