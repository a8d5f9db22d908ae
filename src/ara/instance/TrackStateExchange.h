#pragma once

#include "ara/controller/AraInstanceLink.h"
#include "ara/controller/TrackStores.h"
#include "ara/model/Document.h"
#include "state/SessionState.h"

#include <cstdint>
#include <vector>

namespace bt6::ara {

class AraDocumentController6;
class WarmUp;

/// What an instance exchanges with the other instances of its track through the document: the track map's block,
/// which the document keeps for each track, and the sound of the instance without the analysis (the shared state),
/// which the owner of a track publishes and the other instances import. An instance whose track plays audio that
/// another track owns follows that track's state instead.
///
/// Message thread. A member that runs elsewhere says so.
class TrackStateExchange {
public:
    /// `self` is the instance whose state this exchanges; `warmUp` hears of every state it publishes.
    TrackStateExchange(AraInstanceLink& self, WarmUp& warmUp) noexcept : self(self), warmUp(warmUp) {}

    /// @name The track map's block
    /// @{
    /// The track map's state block; empty while the map holds no hits and no edits.
    fmt::Bytes exportMapBlock();
    bool mapIsEmpty() const;
    /// Hands the track map to the document for the instance's track.
    bool storeMapBlock(AraDocumentController6& document, bool force);
    /// Takes a newer block of the track from the document into an empty map that the host's state did not fill,
    /// else gives the document the own map.
    void fetchMapBlock(AraDocumentController6& document);
    /// Under the state lock. The track map came with the host's state, which goes before what the document has.
    void mapWasRestored() noexcept { restoredFromHostState = true; }
    bool mapRestoredFromHost() const noexcept { return restoredFromHostState; }
    bool mapWasImported() const noexcept { return imported; }
    /// The instance's track changed: what it saw of the blocks of the old one counts no more.
    void trackChanged();
    /// @}

    /// @name The shared state
    /// @{
    /// On the owner's poll: a new kit analysis reaches the document's block at once, and every eighth poll the
    /// shared state, the claim of `claimedRegions`' modifications (null: the track's own) and the track's preroll.
    void publish(AraDocumentController6& document, const std::vector<PlaybackRegion*>* claimedRegions);
    /// The sound of the instance without the analysis of its track: what the other instances of the track mirror.
    fmt::Bytes buildSharedStateBlock();
    /// Chooses the track to follow: the owner of the audio that `ownRegions` (null: the track's own regions) play,
    /// while the own track has no state of its own and no instance shows it.
    void updateFollowedTrack(AraDocumentController6& document, const std::vector<PlaybackRegion*>* ownRegions);
    /// The track whose state the instance follows; `noTrack` for none.
    TrackIdentity followedTrack() const noexcept { return followed; }
    /// Takes in the shared state and the map block of the followed track, else of the own one, when they are new.
    void import(AraDocumentController6& document);
    /// The version of the shared state last imported; 0 for none.
    std::int64_t importedStateVersion() const noexcept { return importedVersion; }
    /// Whether that import only set parameters.
    bool lastImportSetOnlyParameters() const noexcept { return importedParametersOnly; }
    /// @}

private:
    bool applyMapBlock(const fmt::Bytes& bytes);
    void importMapBlock(AraDocumentController6& document, TrackIdentity source);
    void publishPrerollLength(AraDocumentController6& document);
    std::int64_t instance() const;

    AraInstanceLink& self;
    WarmUp& warmUp;
    TrackBlockRecord blockRecord;
    bool imported = false;
    bool restoredFromHostState = false;

    int publishTick = 0;
    fmt::Bytes publishedState;
    std::uint64_t publishedSourceKey = 0;
    std::int64_t importedVersion = 0;
    fmt::Bytes importedState;
    bool importedParametersOnly = false;
    TrackIdentity followed = noTrack;
    TrackIdentity lastTrackSeen = noTrack;
};

/// Whether two sessions are alike in everything but their parameters.
bool sessionStatesEqual(state::SessionState a, state::SessionState b);

} // namespace bt6::ara
