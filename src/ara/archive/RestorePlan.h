#pragma once

#include "ara/archive/DocumentArchive.h"
#include "ara/book/TrackBook.h"

#include <optional>

namespace bt6::ara {

/// What a read archive asks of the document controller.
struct RestorePlan {
    bool refused = false;
    std::string message;
    /// The blob began with the object container's magic.
    bool containerPresent = false;
    /// Tracks to adopt; a whole-document restore only.
    std::vector<TrackRecord> tracks;
    /// Records to place by their clips.
    std::vector<ObjectRecord> objects;
    /// The map state block of the document's only track; a whole-document restore only.
    std::optional<fmt::Bytes> documentBlob;
};

RestorePlan planArchiveRestore(const ArchiveReadResult& archive, bool wholeDocument);

/// The low 32 bits: the number of lists; the high 32 bits: how many of them hold a non-empty id of the tracks.
std::uint64_t countInstancesMatchingTracks(const std::vector<TrackRecord>& tracks,
                                           const std::vector<std::vector<std::string>>& instanceClipIds);

namespace partial {

/// Asks `first`; falls back to `second` when `first` answers nothing or a clip without an id.
ClipLookup documentDataLookup(ClipLookup first, ClipLookup second);

} // namespace partial

} // namespace bt6::ara
