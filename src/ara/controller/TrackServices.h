#pragma once

#include "ara/controller/TrackStores.h"
#include "ara/document/DocumentControllerBase.h"

#include <optional>
#include <vector>

namespace bt6::ara {

/// What the instances of a document's tracks share through the document: each track's map block and shared state,
/// the tail that a track's longest sample asks of the host, the claim of the audio modifications that a track plays,
/// and the track whose state another track follows.
///
/// Message thread.
class TrackServices {
public:
    /// The track of another instance that a region's audio belongs to, and what was counted on the way.
    struct FollowSource {
        TrackIdentity track = noTrack;
        std::int32_t regions = 0;
        std::int32_t aliased = 0;
        std::int32_t ownedElsewhere = 0;
        std::int64_t sourceOrder = -1;
    };

    /// `controller` is the document whose host hears of tails and claims; `stores` keeps what the tracks share.
    TrackServices(DocumentControllerBase& controller, TrackStores& stores) noexcept
        : controller(controller), stores(stores)
    {}

    /// The only sequence that has regions, when exactly one has.
    std::optional<TrackIdentity> singleTrackWithRegions() const;
    /// Moves a parked blob of a single-track document to that track; see `TrackStores::handOffParkedBlob`.
    void handOffDocumentBlob();
    bool storeTrackMapBlock(TrackIdentity track, TrackBlockRecord& record, fmt::Bytes bytes, bool force);
    MapBlockFetch fetchTrackMapBlock(TrackIdentity track, TrackBlockRecord& record, fmt::Bytes& bytes,
                                     bool& fromArchive);
    void storeTrackState(TrackIdentity track, fmt::Bytes bytes);

    /// Whether the host hears of tails and claims: only a host that binds per event does.
    void setTailEnabled(bool enabled) noexcept { tailEnabled = enabled; }
    /// The tail of every region, in seconds: the longest of the tracks' while tails are enabled, else 0.
    double regionTailSeconds() const noexcept { return tailEnabled ? stores.tailSeconds() : 0; }
    /// Returns how many regions the host was told of.
    int setTrackPrerollLength(TrackIdentity track, double seconds);
    /// The modifications of `regions`, or of the track's own regions; returns how many the host newly heard of.
    int claimModifications(TrackIdentity track, const std::vector<PlaybackRegion*>* regions);
    FollowSource findFollowSource(TrackIdentity track, const std::vector<PlaybackRegion*>* regions) const;

private:
    DocumentControllerBase& controller;
    TrackStores& stores;
    bool tailEnabled = false;
};

} // namespace bt6::ara
