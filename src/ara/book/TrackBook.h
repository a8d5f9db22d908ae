#pragma once

#include "ara/archive/DocumentArchive.h"
#include "ara/model/ObjectId.h"

#include <functional>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace bt6::ara {

/// A source key to replace in a track's hits: the key of the audio source at store time, and the one now.
struct SourceKeyRemap {
    std::int32_t oldKey = 0;
    std::int32_t newKey = 0;

    bool operator==(const SourceKeyRemap&) const = default;
};

using SourceKeyRemaps = std::vector<SourceKeyRemap>;

/// Appends each pair of `from` whose old key `into` does not hold yet, in order.
void mergeSourceKeyRemaps(SourceKeyRemaps& into, const SourceKeyRemaps& from);

/// Clip ids compare as whole byte strings; the empty id stands for a modification without one and never matches.
using ClipIdSet = std::unordered_set<std::string>;
ClipIdSet clipIdSet(const std::vector<std::string>& ids);
bool clipIdsOverlap(const std::vector<std::string>& ids, const ClipIdSet& set);

namespace partial {

/// What the current document holds for a stored clip id.
struct CurrentClip {
    std::string clipId;
    std::string sourceId;   ///< empty when the modification has no source
    double sampleRate = 0;  ///< of that source; 0 when it has none
};

/// Maps a stored clip id to the document's clip, or answers nothing. An empty function answers nothing.
using ClipLookup = std::function<std::optional<CurrentClip>(const std::string&)>;

} // namespace partial

/// An instance as the track book knows it: its track and the order in which it was bound.
struct Claimant {
    TrackIdentity track = noTrack;
    std::int64_t bindOrder = 0;
};

/// Where a departing instance's track stood when its state was kept: the track when it was still in the document,
/// the bind order that the next instance would get, and the document's other tracks then.
struct IdentityBlock {
    TrackIdentity track = noTrack;
    std::int64_t bindOrder = 0;
    std::vector<TrackIdentity> otherTracks; ///< ascending
};

/// The run-time data of one stored track.
struct TrackSlot {
    /// Waits to be recognised by its clips. Such a track is stored with an empty name and `pendingTrackOrder`, and a
    /// claimant takes its state as one that came from a saved document.
    bool pending = false;
    /// `clipListSignature` of the clips the track was made with.
    std::uint64_t signature = 0;
    /// At most one pair for each old key. Handed to the claimant, which rewrites its hits with them.
    SourceKeyRemaps sourceKeyRemaps;
    /// A record was placed here during the host's current edit; no instance claims it before the edit ends.
    bool placedThisEdit = false;
    /// The track's non-empty clip ids.
    ClipIdSet idSet;
    /// Kept from a departing instance: only an instance of the same track, or one bound later to a track that was not
    /// in the document then, may claim it.
    bool claimedByInstance = false;
    /// Placed from restored tracks that were not allowed to replace the book.
    bool fromConflict = false;
    /// The identity block of a kept track.
    TrackIdentity claimedTrack = noTrack;
    std::int64_t claimOrderThreshold = 0;
    std::vector<TrackIdentity> excludedTracks; ///< ascending

    /// Whether an instance on `track` that was bound with `bindOrder` may have this kept track.
    bool admits(const Claimant& claimant) const noexcept;
};

/// What `keep` did.
enum class KeepStatus : std::uint8_t {
    AlreadyKept = 0,
    Kept = 1,
    OwnedElsewhere = 2,
    NoClipIds = 3,
    NoState = 4,
    OffMessageThread = 5,
    NoModifications = 6,
    CaptureFailed = 7,
};

struct KeepResult {
    KeepStatus status = KeepStatus::NoClipIds;
    std::int64_t stateBytes = 0;
    std::int32_t otherEligibleInstances = 0;
};

/// A stored track handed to the instance that claims it.
struct TakenTrack {
    fmt::Bytes state;
    /// The track came pending from a saved document rather than from a departing instance.
    bool pending = false;
    SourceKeyRemaps sourceKeyRemaps;
    /// It was kept by a departing instance.
    bool keptByInstance = false;
};

/// The index of the record that best matches `wanted`, among `candidates` not excluded by `excluded`; by name and
/// order only among those that `nameExcluded` leaves too. Both masks are as long as the candidates.
std::optional<std::size_t> matchTrackRecord(const TrackRecord& wanted, const std::vector<TrackRecord>& candidates,
                                            const std::vector<bool>& excluded, const std::vector<bool>& nameExcluded,
                                            bool tieBreak);

/// Restored tracks as records to place by their clips.
std::vector<ObjectRecord> tracksToObjectRecords(const std::vector<TrackRecord>& tracks);

/// The document controller's store of track states that no instance holds: tracks restored from the host's document
/// and tracks whose instance has gone. A track, its claimed bit and its slot come and go together.
///
/// Document thread (the host's calls) and message thread (instances claiming); the host does not make both at once.
class TrackBook {
public:
    std::size_t size() const noexcept { return trackList.size(); }
    bool empty() const noexcept { return trackList.empty(); }
    const std::vector<TrackRecord>& tracks() const noexcept { return trackList; }
    const TrackRecord& track(std::size_t index) const { return trackList[index]; }
    const TrackSlot& slot(std::size_t index) const { return slots[index]; }
    bool isClaimed(std::size_t index) const { return claimed[index]; }
    std::uint64_t unclaimedCount() const noexcept { return unclaimed; }
    bool anySlotClaimedByInstance() const noexcept;

    /// A whole-document restore whose tracks may replace the book. Takes the tracks.
    void adoptRestoredTracks(std::vector<TrackRecord>& restored);

    /// Matches records against the current document through `lookup` and makes pending tracks of them, or adds their
    /// clips to a pending track that already describes the same state.
    void placeObjectRecords(const std::vector<ObjectRecord>& records, const partial::ClipLookup& lookup,
                            const std::vector<std::string>& liveInstanceClipIds, bool insideEdit, bool fromConflict);

    void removeTrack(std::size_t index);

    /// The host's edit has ended.
    void editEnded() noexcept;
    /// A track has left the document: no kept track waits for it any more.
    void trackDestroyed(TrackIdentity track);

    /// Keeps the state of an instance that is losing its track. `stateSource` is asked only when the state is kept.
    KeepResult keep(TrackRecord record, const std::function<fmt::Bytes()>& stateSource, IdentityBlock identity,
                    const Claimant& departing, bool alreadyTook);

    /// Hands the best matching stored state to an instance. `documentMask` marks the records that share a clip with
    /// the document; `knownTrack` is false for a track that the last edit brought. `noteIndex`, when given, receives
    /// the record that a match by name and order alone would find, when that differs.
    std::optional<TakenTrack> take(const TrackRecord& wanted, const std::vector<bool>& documentMask, bool knownTrack,
                                   std::optional<std::size_t>* noteIndex, const std::optional<Claimant>& wanting);

private:
    void append(TrackRecord track, TrackSlot slot);

    std::vector<TrackRecord> trackList;
    std::vector<bool> claimed;
    std::vector<TrackSlot> slots;
    std::uint64_t unclaimed = 0;
};

} // namespace bt6::ara
