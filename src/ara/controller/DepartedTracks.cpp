/*
 * Moves track state into and out of the book for one document. keep offers a leaving instance's
 * state to the book after ruling out another owner and a document without modifications; take
 * looks for a kept track that fits a query. Both lean on state held here: the snapshot decides
 * whether a queried track counts as known, and each successful keep raises a counter that makes
 * matchTable rebuild. restored opens a capture that the next editEnded closes, so that edit's
 * sequences join the snapshot.
 */
#include "ara/controller/DepartedTracks.h"

#include <algorithm>

namespace bt6::ara {

void DepartedTracks::SequenceSnapshot::merge(const std::vector<TrackIdentity>& sequences)
{
    for (const auto track : sequences)
        if (std::ranges::find(tracks, track) == tracks.end()) {
            tracks.push_back(track);
            grown = true;
        }
}

std::vector<TrackIdentity> DepartedTracks::sequencesOf(const Document& document)
{
    std::vector<TrackIdentity> tracks;
    for (const auto& sequence : document.sequences)
        if (sequence)
            tracks.push_back(sequence->id);
    return tracks;
}

void DepartedTracks::restored()
{
    // Replaces the whole snapshot, so sequences known before this restore are forgotten unless the
    // document still holds them.
    snapshot = {.taken = true, .capture = true};
    snapshot.merge(sequencesOf(document));
}

void DepartedTracks::editEnded()
{
    // Without an open capture the edit's new sequences stay out, which is how take later
    // recognises them as new.
    if (!snapshot.capture)
        return;
    snapshot.merge(sequencesOf(document));
    snapshot.capture = false;
}

const std::vector<bool>& DepartedTracks::matchTable()
{
    // The keep counter catches a keep that leaves the book's size unchanged, which the size alone
    // would miss.
    if (tableBuilt && tableKeptCount == keptTracks && tableSize == book.size())
        return table;
    ClipIdSet inDocument;
    for (const auto& source : document.sources)
        for (const auto& modification : source->modifications)
            if (!modification->persistentId.empty())
                inDocument.insert(modification->persistentId);
    table.assign(book.size(), false);
    for (std::size_t i = 0; i < book.size(); ++i)
        table[i] = clipIdsOverlap(book.track(i).ids, inDocument);
    tableBuilt = true;
    tableKeptCount = keptTracks;
    tableSize = book.size();
    return table;
}

std::optional<TakenTrack> DepartedTracks::take(const TrackRecord& query, const std::vector<TrackIdentity>& tracks,
                                               MatchNotes* notes, const AraInstanceLink* link)
{
    if (book.empty())
        return std::nullopt;
    // A track that the last edit brought, which the document did not know before, matches by its clips alone.
    bool knownTrack = true;
    // One known track is enough: with A and B in the snapshot, a query for B and C is known, one
    // for C alone is not. Without a snapshot, during a capture or with no tracks given, the query
    // counts as known.
    if (snapshot.taken && !snapshot.capture && !tracks.empty())
        knownTrack = std::ranges::any_of(tracks, [&](TrackIdentity track) {
            return track != noTrack && std::ranges::find(snapshot.tracks, track) != snapshot.tracks.end();
        });
    std::optional<Claimant> wanting;
    if (link)
        wanting = registry.claimantOf(link);
    const auto& mask = matchTable();
    std::optional<std::size_t> noted;
    auto taken = book.take(query, mask, knownTrack, notes ? &noted : nullptr, wanting);
    if (notes && noted) {
        const auto& record = book.track(*noted);
        *notes = {.present = true,
                  .newTrack = !knownTrack,
                  .nameMatches = !query.name.empty() && query.name == record.name,
                  .storedOrder = record.order};
    }
    return taken;
}

KeepResult DepartedTracks::keep(AraInstanceLink* link, TrackRecord record,
                                const std::function<fmt::Bytes()>& stateSource, bool alreadyTook)
{
    if (!link)
        return {.status = KeepStatus::NoClipIds};
    const auto track = link->trackIdentity();
    std::int32_t eligible = 0;
    bool ownedElsewhere = false;
    // The loop does not stop at the first owner, because the full count goes into the result.
    for (auto* other : registry.links()) {
        if (other == link || other->trackIdentity() != track || !other->isEligibleOwner())
            continue;
        ++eligible;
        if (other->isTrackOwner() && other->isOwnerWithoutView())
            ownedElsewhere = true;
    }
    if (ownedElsewhere)
        return {.status = KeepStatus::OwnedElsewhere, .otherEligibleInstances = eligible};
    const bool anyModification =
        std::ranges::any_of(document.sources, [](const auto& source) { return !source->modifications.empty(); });
    if (!anyModification)
        return {.status = KeepStatus::NoModifications, .otherEligibleInstances = eligible};

    // The current serial is the next one to be given, so it lies above that of every registered
    // link: after serials 0, 1 and 2 it is 3.
    IdentityBlock identity{.bindOrder = registry.currentSerial()};
    for (const auto sequence : sequencesOf(document)) {
        if (sequence == track)
            identity.track = track;
        else
            identity.otherTracks.push_back(sequence);
    }
    std::ranges::sort(identity.otherTracks);
    auto result =
        book.keep(std::move(record), stateSource, std::move(identity), registry.claimantOf(link), alreadyTook);
    if (result.status == KeepStatus::Kept)
        ++keptTracks;
    result.otherEligibleInstances = eligible;
    return result;
}

} // namespace bt6::ara
