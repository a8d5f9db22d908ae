#pragma once

#include "ara/book/TrackBook.h"
#include "ara/controller/InstanceRegistry.h"
#include "ara/model/Document.h"

#include <functional>
#include <optional>
#include <vector>

namespace bt6::ara {

/// The document's side of the tracks that no instance holds: it keeps the state of an instance's track in the book
/// when the instance or the track goes, and hands a kept track to the instance whose track matches it. It also keeps
/// which region sequences the document knew since the last restore, since a track that an edit brought later matches
/// by its clips alone.
///
/// Message thread.
class DepartedTracks {
public:
    /// What `take` found out about the record it would have matched by name and order.
    struct MatchNotes {
        bool present = false;
        bool newTrack = false;
        bool nameMatches = false;
        std::int64_t storedOrder = 0;
    };

    DepartedTracks(const Document& document, TrackBook& book, const InstanceRegistry& registry) noexcept
        : document(document), book(book), registry(registry)
    {}

    /// The document's region sequences, in its order.
    static std::vector<TrackIdentity> sequencesOf(const Document& document);

    /// One bit per track of the book: whether it shares a clip with the document.
    const std::vector<bool>& matchTable();
    std::optional<TakenTrack> take(const TrackRecord& query, const std::vector<TrackIdentity>& tracks,
                                   MatchNotes* notes, const AraInstanceLink* link);
    KeepResult keep(AraInstanceLink* link, TrackRecord record, const std::function<fmt::Bytes()>& stateSource,
                    bool alreadyTook);
    /// How many tracks were kept so far.
    std::uint64_t keptTrackCount() const noexcept { return keptTracks; }

    /// @name The sequences known since the last restore
    /// @{
    /// A restore adopted tracks: what the document holds now is known, and so is what the edit under way adds.
    void restored();
    /// An edit ended: the sequences it added are known too, if a restore asked for them.
    void editEnded();
    void sequenceDestroyed(TrackIdentity track) { std::erase(snapshot.tracks, track); }
    const std::vector<TrackIdentity>& knownSequences() const noexcept { return snapshot.tracks; }
    /// Whether an edit added a sequence since the last restore.
    bool knownSequencesGrew() const noexcept { return snapshot.grown; }
    /// @}

private:
    struct SequenceSnapshot {
        std::vector<TrackIdentity> tracks;
        bool taken = false;
        bool capture = false;
        bool grown = false;

        void merge(const std::vector<TrackIdentity>& sequences);
    };

    const Document& document;
    TrackBook& book;
    const InstanceRegistry& registry;
    SequenceSnapshot snapshot;
    std::vector<bool> table;
    std::uint64_t tableKeptCount = 0;
    std::size_t tableSize = 0;
    bool tableBuilt = false;
    std::uint64_t keptTracks = 0;
};

} // namespace bt6::ara
