#pragma once

#include "engine/capture/CaptureRings.h"
#include "map/session/MapStore.h"
#include "map/session/SessionHooks.h"
#include "map/stamps/HitStamp.h"
#include "map/stamps/StampAnalysis.h"

namespace bt6::map {

/// The stamps of a track that the session knows only from playback. Message thread.
class HitStamps {
public:
    HitStamps(const MapStore& mapStore, const SessionHooks& sessionHooks) noexcept
        : store(mapStore), hooks(sessionHooks)
    {}

    void recordLiveStamp(const engine::OnsetWindow& peak);

    /// Replaces the one at its column. Beyond the capacity, the last stamp of the track goes.
    void insertStamp(int lane, const HitStamp& stamp);

    bool stampMatches(int lane, const HitStamp& stamp) const noexcept;

    /// Gives hits that were detected again without audio the onset and level of their stamps.
    void matchWindowMeasurements(int lane, std::span<Hit> hits);

    /// The stamps that still match; empty for none.
    fmt::Bytes buildStampChunk() const;

    /// After the feature tracks have been restored. True when some stamp was kept.
    bool applyStampChunk(fmt::ByteSpan payload);

    void clearStamps();
    void swapLanes(int a, int b) noexcept;

    const StampSet& all() const noexcept { return stamps; }

private:
    /// The latest peaks of one unbroken run.
    struct History {
        std::optional<int> groupId;
        core::FixedList<StampAnalysis, 16> peaks;
    };

    struct MatchCounts {
        int matched = 0;
        int missed = 0;

        bool operator==(const MatchCounts&) const = default;
    };

    bool isAllowed() const { return !hooks.stampFilter || hooks.stampFilter(); }
    StampRate currentRate() const noexcept { return {store.sessionRate, store.decimation, true}; }
    const HitStamp* stampOf(int lane, const Hit& hit) const noexcept;
    std::size_t dropMismatched(StampSet& set) const;

    const MapStore& store;
    const SessionHooks& hooks;
    StampSet stamps;
    core::PerLane<History> histories;
    core::PerLane<MatchCounts> lastCounts;
};

} // namespace bt6::map
