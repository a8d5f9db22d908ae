#pragma once

#include "ara/book/TrackBook.h"
#include "ara/controller/AraInstanceLink.h"
#include "ara/instance/CoveredTrack.h"
#include "map/hits/HitMap.h"

#include <span>
#include <string>
#include <vector>

namespace bt6::ara {

class AraDocumentController6;

/// Why an instance's track goes into the document's book of departed tracks; the number is the one the log writes.
enum class KeepReason { InstanceGoing = 0, TrackLeft = 1 };

/// The instance's part in the book of departed tracks: it keeps its track's state there when the instance or the
/// track goes, and takes over the state of a departed track that it now plays, once. It remembers the track's name
/// and clip ids while they are known, since the host may have removed the track's objects by the time it goes.
///
/// Message thread.
class DepartedTrackAdoption {
public:
    /// `self` is the instance whose track this keeps and adopts.
    explicit DepartedTrackAdoption(AraInstanceLink& self) noexcept : self(self) {}

    /// On every poll of the track's analysis: notes the track's name and clip ids when the document changed.
    void cacheTrackInfo(const AraDocumentController6& document);
    /// The instance or its track is going: the track's state goes into the book, unless another instance plays it.
    /// `editorViewBound` silences the note of a call off the message thread, which keeps nothing.
    void keep(AraDocumentController6& document, KeepReason reason, bool editorViewBound);
    /// Takes over the state of a departed track that matches the own one, once. True when it did.
    bool takeOver(AraDocumentController6& document, std::span<const CoveredTrack> covered);

    /// Whether the instance has taken over the state of a departed track.
    bool adopted() const noexcept { return adoptedTrack; }
    /// The flag of the departed track's record that the instance took over: it came pending from a saved document.
    bool adoptedPending() const noexcept { return adoptedRecordPending; }

private:
    struct TrackInfoCache {
        TrackIdentity track = noTrack;
        std::string name;
        std::int64_t orderKey = 0;
        std::vector<std::string> ids;
        std::uint64_t editEvents = 0;
        std::uint64_t keptTracks = 0;
    };

    std::int64_t instance() const;

    AraInstanceLink& self;
    TrackInfoCache cache;
    bool adoptedTrack = false;
    bool adoptedRecordPending = false;
    bool adoptionLogged = false;
};

/// Rewrites the source keys that the bank's edits follow their audio by, from each pair's old key to its new one.
/// Returns how many edits changed.
std::int64_t remapSourceTags(map::HitMap& bank, const SourceKeyRemaps& pairs);

} // namespace bt6::ara
