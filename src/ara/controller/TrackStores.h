#pragma once

#include "ara/model/ObjectId.h"
#include "core/bytes/Bytes.h"

#include <map>
#include <optional>
#include <set>

namespace bt6::ara {

/// An instance's view of the map block store: what it has seen and what it last handed in.
struct TrackBlockRecord {
    std::int64_t seenVersion = 0;
    bool published = false;
    fmt::Bytes lastPublished;
    /// Names the instance as a block's owner; no later record takes it.
    ObjectId owner = newObjectId();
};

/// The map state block of one track: its bytes, who stored them (none for a block from the saved document) and how
/// often the entry changed.
struct TrackMapBlock {
    fmt::Bytes bytes;
    ObjectId owner = noObject;
    std::int64_t version = 0;
};

/// The sound of a track's owner that the other instances of the track mirror.
struct SharedTrackState {
    fmt::Bytes bytes;
    std::int64_t version = 0;
};

enum class MapBlockFetch : std::uint8_t { Nothing = 0, NewerButEmpty = 1, Newer = 2 };

/// The per-track stores through which the instances of a document keep in step, keyed by the track's identity.
///
/// Document and message thread, never at once.
class TrackStores {
public:
    /// The tail that regions report until a track asks for its own, and the range each track's tail keeps to.
    static constexpr double defaultTailSeconds = 4.0;
    static constexpr double shortestTailSeconds = 0.5;
    static constexpr double longestTailSeconds = 8.0;

    /// @name Map state blocks
    /// @{
    /// Stores when forced, or when the bytes differ from what this instance last stored.
    bool storeMapBlock(TrackIdentity track, TrackBlockRecord& record, fmt::Bytes bytes, bool force);
    /// What another instance, or the saved document, stored since the record last looked.
    MapBlockFetch fetchMapBlock(TrackIdentity track, TrackBlockRecord& record, fmt::Bytes& bytes, bool& fromArchive);
    /// A block from the saved document, owned by no instance.
    void handOffMapBlock(TrackIdentity track, fmt::Bytes bytes);
    const TrackMapBlock* mapBlock(TrackIdentity track) const;
    /// @}

    /// @name The map block of a document that had a single track when it was saved
    /// @{
    void parkDocumentBlob(fmt::Bytes blob);
    bool hasParkedBlob() const noexcept { return parkedBlob.has_value(); }
    /// Hands the parked blob to the only track with regions; drops it when several have regions; with none, hands a
    /// copy to the entry of no track, once after each restore.
    void handOffParkedBlob(std::size_t tracksWithRegions, TrackIdentity onlyTrack);
    /// @}

    /// @name Shared state
    /// @{
    /// A new version only when the bytes changed.
    void storeSharedState(TrackIdentity track, fmt::Bytes bytes);
    const SharedTrackState* sharedState(TrackIdentity track) const;
    /// @}

    /// @name Tails
    /// @{
    /// Sets the track's tail, clamped; true when the largest tail moved by 0.05 s or more, which it then becomes.
    bool setTrackTail(TrackIdentity track, double seconds);
    double tailSeconds() const noexcept { return tail; }
    /// @}

    /// @name Modifications
    /// @{
    void setOwner(ObjectId modification, TrackIdentity track) { owners[modification] = track; }
    /// True the first time the host is told of the modification.
    bool markNotified(ObjectId modification) { return notified.insert(modification).second; }
    std::optional<TrackIdentity> ownerOf(ObjectId modification) const;
    void setCloneOrigin(ObjectId clone, ObjectId origin) { cloneOrigins[clone] = origin; }
    /// The modification that a clone was made from, or the modification itself.
    ObjectId canonical(ObjectId modification) const;
    /// The modification is going: it leaves every store, and no clone names it as its origin any more.
    void forgetModification(ObjectId modification);
    /// @}

    /// Everything of a track that is gone.
    void forgetTrack(TrackIdentity track);

private:
    std::map<TrackIdentity, TrackMapBlock> mapBlocks;
    std::optional<fmt::Bytes> parkedBlob;
    bool parkedCopied = false;
    std::map<TrackIdentity, SharedTrackState> sharedStates;
    std::map<TrackIdentity, double> tails;
    double tail = defaultTailSeconds;
    std::map<ObjectId, TrackIdentity> owners;
    std::set<ObjectId> notified;
    std::map<ObjectId, ObjectId> cloneOrigins;
};

} // namespace bt6::ara
