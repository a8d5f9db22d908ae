#pragma once

#include "ara/document/Roles.h"
#include "ara/instance/CoveredTrack.h"
#include "ara/model/Document.h"

#include <optional>
#include <string>
#include <vector>

namespace bt6::ara {

/// Which of the document's tracks an instance covers, from the roles that the host bound it with: in a host that
/// binds per event, the tracks of its playback renderer's regions; else those of its editor renderer. In such a host
/// an instance that also shows an editor view covers its own regions alone, under an identity that no sequence shares
/// (region mode). The first track in the host's order gives the instance its track identity.
///
/// Message thread.
class TrackAssignment {
public:
    /// What the roles assign now.
    struct Next {
        std::vector<CoveredTrack> tracks;
        std::vector<PlaybackRegion*> regions;
        TrackIdentity regionOwner = noTrack;
        TrackIdentity identity = noTrack;
    };

    /// From the playback renderer in a host that binds per event (`perEventHost`), else from the editor renderer;
    /// none while that playback renderer has no usable region for a moment, which leaves the assignment as it was.
    std::optional<Next> next(bool perEventHost, const PlaybackRenderer* playback, const EditorRenderer* editor,
                             bool editorView) const;
    /// Whether the track that the instance has is left behind by `next`: it neither stays its identity nor is
    /// covered.
    bool leftBy(const Next& next) const;
    /// Takes `next` on. True when the identity changed.
    bool take(Next next);

    TrackIdentity identity() const noexcept { return trackIdentity; }
    /// The host's order of the first covered track; 0 when it covers none.
    std::int64_t orderKey() const noexcept { return tracks.empty() ? 0 : tracks.front().orderIndex; }
    const std::vector<CoveredTrack>& coveredTracks() const noexcept { return tracks; }
    bool inRegionMode() const noexcept { return regionOwner != noTrack; }

    /// A region that the instance's analysis, rendering and archive count: every region while it covers nothing.
    bool covers(const PlaybackRegion* region) const;
    /// Whether a region of the document is covered; without an assignment, whether the document has a source.
    bool hasRelevantRegion(const Document& document) const;
    /// The persistent ids of the modifications whose regions are covered, each once, in document order; none without
    /// an assignment.
    std::vector<std::string> audioModificationIds(const Document& document) const;

private:
    std::vector<CoveredTrack> tracks;
    /// In region mode the instance's own identity, which no sequence shares.
    TrackIdentity regionOwner = noTrack;
    const TrackIdentity ownIdentity = newObjectId();
    std::vector<PlaybackRegion*> regions;
    TrackIdentity trackIdentity = noTrack;
};

} // namespace bt6::ara
