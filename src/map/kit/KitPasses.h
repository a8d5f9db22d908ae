#pragma once

#include "map/session/PlanBuilder.h"
#include "map/spectra/ReferencePins.h"

namespace bt6::map {

/// A stretch of the host's track, with a name for what it plays.
struct HostSpan {
    std::int64_t start = 0;
    std::int64_t end = 0;
    std::uint64_t id = 0; ///< 0 for nothing
};

/// Where two lists, each sorted by start, play different things.
RangeSet diffSpanLists(std::span<const HostSpan> before, std::span<const HostSpan> after);

/// Changes the kit map a stretch at a time: with the result of an analysis, for a new threshold, or because the audio
/// has changed. Lanes that do not exist are ignored. Message thread.
class KitPasses {
public:
    enum class Refiltered { NoCandidates, Unchanged, Changed };

    KitPasses(MapStore& mapStore, const EnginePort& enginePort, PlanBuilder& planBuilder,
              ReferencePins& referencePins) noexcept
        : store(mapStore), port(enginePort), plans(planBuilder), pins(referencePins)
    {}

    /// Replaces all that is known of the lane inside `window`. `windowSource`, unless null, is the ring that the
    /// results' serials refer to.
    void applyKitLaneResult(int lane, const LaneResults& results, Range window, int tag,
                            const core::SerialRing* windowSource);

    /// Chooses the lane's hits anew among the candidates of its last analysis. Does not rebuild.
    Refiltered refilterKitLane(int lane, float minStrength, float detail);

    void clearSeededRecord(int lane);

    /// Invalidates, and returns, what differs from the last call. Without `keepPlayback` that includes audio that has
    /// only now become known.
    RangeSet applyHostSpans(std::vector<HostSpan> spans, bool keepPlayback);

    /// Forgets the hits and everything about them in these ranges, and keeps a running playback out of them.
    void invalidateHostRanges(const RangeSet& ranges);

    /// Forgets the hits and everything about them in these ranges of each lane, where playback has heard other audio
    /// than they were found in. What the running playback heard there stays to be taken into the map. False when there
    /// were no ranges.
    bool forgetHeardOtherwise(const core::PerLane<RangeSet>& ranges);

private:
    void storeSeededRecord(int lane, const LaneResults& results, Range window, int tag,
                           const core::SerialRing* windowSource);
    void takeWindow(Hit& hit, core::SerialRing::Window window);
    void storeTails(int lane, const LaneResults& results, Range window, int tag);
    std::vector<Hit> hitsThatPass(int lane, float minStrength, float detail) const;
    void invalidateLane(int lane, const RangeSet& ranges);
    void eraseFeatures(int lane, Range frames);
    bool releaseSuspendedEdits();

    MapStore& store;
    const EnginePort& port;
    PlanBuilder& plans;
    ReferencePins& pins;

    std::vector<HostSpan> hostSpans;
    std::optional<int> hostSpansRate; ///< none before the first spans
    RangeSet knownAudioRanges;
};

} // namespace bt6::map
