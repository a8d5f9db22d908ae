#pragma once

#include "core/bytes/Bytes.h"
#include "map/session/PlanBuilder.h"

namespace bt6::map {

/// A copy of all that it takes to align one lane's hits with an instrument that is still being loaded. It shares
/// nothing with the session, so that the load thread can measure while the old instrument plays on.
struct Ga6 {
    HitMap map; ///< the track map with the hits in `toLane`, which alone is enabled
    core::SerialRing captureRing;
    PassContext passContext; ///< refers to `captureRing`
    int fromLane = 0;
    int toLane = 0;

    // What it was made from.
    fmt::Bytes mapDigest;
    engine::DetectSettings settingsTo;
    engine::DetectSettings settingsFrom;
    Range focusRange; ///< the loop

    // What `measure` leaves.
    PassStats stats;
    std::unique_ptr<detect::Al6> detector;

    Ga6() = default;
    Ga6(const Ga6&) = delete;
    Ga6& operator=(const Ga6&) = delete;

    /// Any thread. One at a time. Runs the detection pass.
    void measure();

    std::size_t hitCount() const noexcept { return map.lanes[toLane].hits.size(); }
};

/// Makes a `Ga6` for a load and takes its results over afterwards. Message thread.
class LaneHandover {
public:
    LaneHandover(MapStore& mapStore, PlanBuilder& planBuilder) noexcept : store(mapStore), plans(planBuilder) {}

    /// Null when there is nothing to measure. With a play position, only the hits about to be heard are measured.
    /// `articulation`, unless 0, is the one that the lane will play. A `keptPolarity`, decided earlier for this set on
    /// `toLane`, is measured with instead of a new vote, which would hear only the hits in focus.
    std::shared_ptr<Ga6> makeHandoverContext(std::shared_ptr<const Instrument> instrument, int fromLane, int toLane,
                                             Playhead playhead, int articulation,
                                             std::optional<bool> keptPolarity = std::nullopt) const;

    /// False when the map, the two lanes' settings or the loop have changed, or the play head has left the focus.
    bool isCurrent(const Ga6& preparation, Playhead playhead) const;

    /// Takes the alignments, the polarity and the detector. The hits must be in `toLane` by now.
    void adoptLanePreparation(Ga6& preparation);

    /// Equal for equal track maps.
    fmt::Bytes writeTrackMapDigest() const;

private:
    void copyWindows(Ga6& preparation) const;

    MapStore& store;
    PlanBuilder& plans;
};

} // namespace bt6::map
