#pragma once

#include "ara/archive/DocumentArchive.h"
#include "ara/book/TrackBook.h"
#include "ara/controller/DepartedTracks.h"
#include "ara/controller/InstanceRegistry.h"
#include "ara/controller/TrackServices.h"
#include "ara/controller/TrackStores.h"
#include "ara/document/DocumentControllerBase.h"

#include <set>
#include <string>
#include <vector>

namespace bt6::ara {

/// Restores the document's archive when the host hands it over: the kept tracks go into the book unless live
/// instances hold the tracks already, the records of clips go to the tracks that now play them, and the map block
/// of a single-track document waits for its track. It follows what the edit under way has added, since a restore
/// inside an edit must not take those for what the document had.
///
/// Document thread.
class ArchiveRestore {
public:
    /// What stands in the way of adopting an archive's tracks.
    struct Conflict {
        bool followUpPending = false;
        bool anySlotClaimed = false;
        std::int32_t instanceCount = 0;
        std::int32_t matchingInstanceCount = 0;
    };

    /// Whether the host's archive was taken, and whether it changed what the document holds.
    struct Outcome {
        bool accepted = false;
        bool changed = false;
    };

    ArchiveRestore(const Document& document, const InstanceRegistry& registry, TrackBook& book, TrackStores& stores,
                   TrackServices& services, DepartedTracks& departed) noexcept
        : document(document), registry(registry), book(book), stores(stores), services(services), departed(departed)
    {}

    /// Reads the archive from `input`; `editing` says whether the host restores inside an edit.
    Outcome restore(juce::InputStream& input, const RestoreObjectsFilter* filter, bool editing);

    Conflict checkConflict(const std::vector<TrackRecord>& tracks) const;
    /// The clips of the live owners of tracks that the edit under way did not add.
    std::vector<std::string> liveInstanceClipIds() const;

    /// @name The edit under way
    /// @{
    void editBegan();
    void editEnded();
    void sequenceAdded(TrackIdentity track) { addedSequences.insert(track); }
    void sequenceDestroyed(TrackIdentity track) { addedSequences.erase(track); }
    void modificationCreated(ObjectId modification) { createdModifications.insert(modification); }
    void modificationDestroyed(ObjectId modification) { createdModifications.erase(modification); }
    /// @}

    /// A whole-document restore whose map block has yet to reach the tracks.
    bool followUpPending() const noexcept { return followUp; }
    void followUpDone() noexcept { followUp = false; }

private:
    partial::ClipLookup documentClipLookup() const;

    const Document& document;
    const InstanceRegistry& registry;
    TrackBook& book;
    TrackStores& stores;
    TrackServices& services;
    DepartedTracks& departed;
    bool followUp = false;
    bool restoredThisEdit = false;
    std::set<TrackIdentity> addedSequences;
    std::set<ObjectId> createdModifications;
};

} // namespace bt6::ara
