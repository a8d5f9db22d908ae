#pragma once

#include "core/Lane.h"
#include "engine/capture/CaptureRings.h"
#include "map/hits/Timeline.h"

#include <map>
#include <set>
#include <vector>

namespace bt6::map {

/// The hits that a playback heard where the kit map had its own, kept in the order they were heard and found by
/// their lane and position, so that a stretch of one lane touches only the hits heard in it. Message thread.
class HeardOverMap {
public:
    /// A hit with the window that was captured for it.
    struct Heard {
        engine::CaptureJob hit;
        std::uint32_t serial = 0;
    };

    explicit HeardOverMap(std::size_t capacity) noexcept : capacity(capacity) {}

    /// Past the capacity, the oldest hit goes.
    void add(const engine::CaptureJob& hit, std::uint32_t serial);

    /// Takes out the hits whose positions lie in their lane's ranges, oldest first.
    std::vector<Heard> takeIn(const core::PerLane<RangeSet>& ranges);

    /// Takes out the lane's hits in `stretch` that a run other than `runId` heard.
    void dropOtherRuns(int lane, Range stretch, std::int64_t runId);

    void clear() noexcept;

    std::size_t size() const noexcept { return byAge.size(); }

    /// Oldest first.
    std::vector<Heard> all() const;

private:
    using Age = std::uint64_t;
    using Place = std::pair<std::int64_t, Age>; ///< a hit's position, and its age to tell apart two heard there

    void erase(std::map<Age, Heard>::iterator heard);
    /// The places of the lane's hits in `range`.
    auto placesIn(int lane, Range range) const noexcept
    {
        const auto& places = byPlace[lane];
        return std::ranges::subrange(places.lower_bound({range.start, 0}), places.lower_bound({range.end, 0}));
    }

    std::size_t capacity;
    Age nextAge = 0;
    std::map<Age, Heard> byAge;
    core::PerLane<std::set<Place>> byPlace;
};

} // namespace bt6::map
