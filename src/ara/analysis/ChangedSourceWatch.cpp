/*
 * Finds the sources whose change count differs from the one kept at the last call, and turns them
 * into stale stretches of the track. takeChanged compares and replaces the kept counts, so a
 * change is reported once and the caller must act on it then. invalidate keeps no state: it maps
 * the changed sources' covered regions to sample ranges, detaches the hits there, marks the ranges
 * stale and rebuilds the map.
 */
#include "ara/analysis/ChangedSourceWatch.h"

#include "ara/plan/DocumentPruning.h"
#include "core/log/Log.h"
#include "map/MapSession.h"

#include <algorithm>
#include <cmath>

namespace bt6::ara {

namespace {

enum TraceCode : std::uint16_t {
    changedSourcesTrace = 0x0405,
    requeuedTrace = 0x042F,
};

// Halves go up for negative values as well: 2.5 gives 3 and -2.5 gives -2.
std::int64_t roundedSamples(double value) noexcept
{
    return static_cast<std::int64_t>(std::floor(value + 0.5));
}

} // namespace

std::vector<const AudioSource*> ChangedSourceWatch::takeChanged(const Document& document, SourceChanges& changes,
                                                                bool filtered, const RegionFilter& covers)
{
    changes.clearChanged();
    const auto coversAny = [&](const auto& modification) {
        return std::ranges::any_of(modification->regions,
                                   [&](const auto& region) { return region && covers(*region); });
    };
    std::map<ObjectId, std::uint64_t> seen;
    std::vector<const AudioSource*> changed;
    for (const auto& source : document.sources) {
        if (filtered && !std::ranges::any_of(source->modifications, coversAny))
            continue;
        const auto generation = changes.changeCount(source->id);
        seen[source->id] = generation;
        // A source without a kept count is learned, not reported. One kept at 3 and now at 5 is
        // reported once, and 5 is kept.
        if (const auto known = generations.find(source->id); known != generations.end() && known->second != generation)
            changed.push_back(source.get());
    }
    // Replaced rather than merged: a source that left the document or the covered regions is
    // forgotten, and is learned anew if it comes back.
    generations = std::move(seen);
    return changed;
}

void ChangedSourceWatch::invalidate(map::MapSession& session, const std::vector<const AudioSource*>& changed,
                                    double sampleRate, const RegionFilter& covers, std::int64_t instance)
{
    map::RangeSet ranges;
    std::int64_t detached = 0;
    for (const AudioSource* source : changed)
        for (const auto& modification : source->modifications)
            for (const auto& region : modification->regions) {
                if (!region || !covers(*region))
                    continue;
                // The end is rounded from the summed seconds, so the errors of two roundings do
                // not add up. At 48000 Hz, a start of 0.5 s and a duration of 0.25 s give 24000 to
                // 36000.
                const map::Range range{
                    roundedSamples(sampleRate * region->startInPlaybackSeconds),
                    roundedSamples((region->startInPlaybackSeconds + region->durationInPlaybackSeconds) * sampleRate)};
                std::int64_t count = 0;
                invalidateAnalysedRange(session, range, &count);
                detached += count;
                ranges.add(range);
            }

    // The session forgets what it knew of the stretches, and the pass that follows analyses them again.
    session.kitPasses.invalidateHostRanges(ranges);
    // The changed signal feeds every lane's analysis, so the ranges go stale in all lanes.
    for (int lane = 0; lane < core::laneCount; ++lane)
        for (const auto range : ranges)
            session.store.trackCoverage.markStale(lane, range);
    // The first start and the last end exist only when there is a range.
    if (!ranges.empty()) {
        std::int64_t total = 0;
        for (const auto range : ranges)
            total += range.length();
        log::trace(requeuedTrace, {instance, std::ssize(ranges.ranges()), total, ranges.ranges().front().start,
                                   ranges.ranges().back().end});
    }
    session.rebuildMap();
    log::trace(changedSourcesTrace, {instance, std::ssize(changed), detached});
}

} // namespace bt6::ara
