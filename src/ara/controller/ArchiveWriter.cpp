/*
 * Builds the archive the host stores, in one of two forms. A store of the whole document holds
 * track records and, with at most one track in use, the map block; a store of chosen objects holds
 * a container of records cut down to the requested clips. Both gather the live owners first and
 * then look through the book's unclaimed tracks for those that still belong in the archive. Each
 * form adds to running totals and copies them into its own diagnostics record.
 */
#include "ara/controller/ArchiveWriter.h"

#include "ara/archive/CopyStripping.h"

#include <algorithm>
#include <unordered_map>

namespace bt6::ara {

namespace {

/// A live instance's track as a claimant of kept tracks sees it.
struct LiveClaim {
    Claimant claimant;
    std::vector<std::string> clipIds;
};

// Both forms use this test, so an owner with a bound view adds no state of its own to either.
bool isStorable(const AraInstanceLink& link)
{
    return link.isTrackOwner() && link.isOwnerWithoutView() && link.trackIdentity() != noTrack;
}

std::size_t tracksWithRegions(const Document& document, TrackIdentity& onlyTrack)
{
    std::size_t count = 0;
    for (const auto& sequence : document.sequences)
        if (!sequence->regions.empty()) {
            ++count;
            onlyTrack = sequence->id;
        }
    // The loop leaves the last track with regions in `onlyTrack`, which means something only if it
    // was the sole one. With regions on tracks 5 and 8 it ends at 8, is reset to `noTrack`, and
    // the count is 2.
    if (count != 1)
        onlyTrack = noTrack;
    return count;
}

/// The clips that the live instances matching a kept track hold between them.
ClipIdSet idsOfMatchingClaims(const TrackSlot& slot, const std::vector<LiveClaim>& claims)
{
    // The union matters: if two matching instances hold clips a and b, a kept track with both a
    // and b is covered, though neither instance holds them all.
    ClipIdSet allowed;
    for (const auto& claim : claims)
        if (slot.admits(claim.claimant))
            for (const auto& id : claim.clipIds)
                if (!id.empty())
                    allowed.insert(id);
    return allowed;
}

// Every non-empty id must be allowed and at least one must be in the document. For ids a and b
// with only a in the document, allowing both carries the track and allowing only a drops it. A
// track without any non-empty id is not carried.
bool isCarried(const TrackRecord& track, const ClipIdSet& allowed, const ClipIdSet& inDocument)
{
    bool anyId = false, anyInDocument = false;
    for (const auto& id : track.ids) {
        if (id.empty())
            continue;
        if (!allowed.contains(id))
            return false;
        anyId = true;
        anyInDocument = anyInDocument || inDocument.contains(id);
    }
    return anyId && anyInDocument;
}

ClipIdSet documentClipIds(const Document& document)
{
    ClipIdSet ids;
    for (const auto& source : document.sources)
        for (const auto& modification : source->modifications)
            if (!modification->persistentId.empty())
                ids.insert(modification->persistentId);
    return ids;
}

} // namespace

fmt::Bytes ArchiveWriter::wholeDocumentArchive(const StoreObjectsFilter* filter)
{
    DocumentArchive archive;
    TrackIdentity onlyTrack = noTrack;
    if (tracksWithRegions(document, onlyTrack) <= 1) {
        for (auto* link : registry.links()) {
            const auto track = link->trackIdentity();
            // An owner that has no track yet is asked too, while the owner of any track other than
            // the sole one is passed over.
            if (!link->isTrackOwner() || (track != noTrack && track != onlyTrack))
                continue;
            if (archive.blob = link->exportMapBlock(); !archive.blob.empty())
                break;
        }
        // The parked block is a fallback: a block from a live instance takes precedence.
        if (archive.blob.empty())
            if (const auto* parked = stores.mapBlock(onlyTrack); parked && !parked->bytes.empty())
                archive.blob = parked->bytes;
    }

    // Claims are compared only with unclaimed slots marked `claimedByInstance`, so they are not
    // gathered when there can be none.
    const bool claimsMatter = book.unclaimedCount() > 0 && book.anySlotClaimedByInstance();
    std::vector<LiveClaim> claims;
    for (auto* link : registry.links()) {
        if (!isStorable(*link))
            continue;
        TrackRecord track{link->trackName(), link->trackOrderKey(), link->audioModificationIds(),
                          link->captureStateForKeep()};
        // An instance with no state adds no claim either, so its clips cannot vouch for a kept
        // track below.
        if (track.state.empty())
            continue;
        // The claim copies the ids before the record is moved into the archive.
        if (claimsMatter)
            claims.push_back({registry.claimantOf(link), track.ids});
        archive.tracks.push_back(std::move(track));
    }

    if (book.unclaimedCount() > 0) {
        const auto inDocument = documentClipIds(document);
        std::uint32_t carried = 0;
        for (std::size_t i = 0; i < book.size(); ++i) {
            if (book.isClaimed(i))
                continue;
            const auto& slot = book.slot(i);
            // A slot marked `claimedByInstance` is measured against the clips of the live
            // instances it admits, any other against the whole document. In the second case a
            // single clip gone from the document keeps the track out.
            const auto allowed = slot.claimedByInstance ? idsOfMatchingClaims(slot, claims) : inDocument;
            if (!isCarried(book.track(i), allowed, inDocument))
                continue;
            // Name and order are changed on a copy, so the book's own record keeps them.
            auto track = book.track(i);
            if (slot.pending) {
                track.name.clear();
                track.order = pendingTrackOrder;
            }
            archive.tracks.push_back(std::move(track));
            ++carried;
        }
        // When nothing is carried, a note not yet taken stays in place.
        if (carried > 0)
            keptNote = {carried, static_cast<std::uint32_t>(book.unclaimedCount()), true};
    }

    auto bytes = writeDocumentArchive(archive);
    statistics.firstField = 0;
    statistics.secondField = 1;
    ++statistics.wholeStores;
    if (filter) {
        statistics.audioSourcesNamed = static_cast<std::uint32_t>(filter->audioSources.size());
        statistics.audioModificationsNamed = static_cast<std::uint32_t>(filter->audioModifications.size());
    }
    // The track count describes this store alone, while the store and byte totals run on: stores
    // of 800 and 500 bytes leave 1300.
    statistics.tracksWritten = static_cast<std::uint32_t>(archive.tracks.size());
    statistics.bytesWritten += bytes.size();
    auto& record = diagnostics[1];
    record.values = {0,
                     1,
                     static_cast<std::int32_t>(statistics.wholeStores),
                     static_cast<std::int32_t>(statistics.audioSourcesNamed),
                     static_cast<std::int32_t>(statistics.audioModificationsNamed),
                     static_cast<std::int32_t>(statistics.tracksWritten)};
    record.wide = static_cast<std::int64_t>(statistics.bytesWritten);
    return bytes;
}

fmt::Bytes ArchiveWriter::objectsArchive(const StoreObjectsFilter& filter, FilterNotice& filterNotice)
{
    filterNotice.scratch = 0;
    ++filterNotice.partialStores;
    filterNotice.audioSourcesRequested += static_cast<std::uint32_t>(filter.audioSources.size());
    // Null entries and modifications without an id count as requested, although the loop below
    // skips them.
    filterNotice.audioModificationsRequested += static_cast<std::uint32_t>(filter.audioModifications.size());

    std::unordered_map<std::string, std::string> sourceOf;
    std::vector<std::string> requested;
    for (const auto* modification : filter.audioModifications) {
        if (!modification || modification->persistentId.empty())
            continue;
        const auto& id = modification->persistentId;
        // The insertion also filters duplicates: an id seen again is not requested twice, and its
        // first modification settles the source.
        if (sourceOf.emplace(id, modification->source ? modification->source->persistentId : std::string()).second)
            requested.push_back(id);
    }

    struct Candidate {
        std::string name;
        std::int64_t order = 0;
        std::vector<std::string> ids;
        AraInstanceLink* link = nullptr; ///< live: its state is taken only when chosen
        // Read only for kept candidates, whose `link` is null.
        std::size_t bookIndex = 0;
        bool claimedByInstance = false;
    };
    const bool claimsMatter = book.unclaimedCount() > 0 && book.anySlotClaimedByInstance();
    std::vector<Candidate> live;
    std::vector<LiveClaim> claims;
    for (auto* link : registry.links()) {
        if (!isStorable(*link))
            continue;
        live.push_back({link->trackName(), link->trackOrderKey(), link->audioModificationIds(), link});
        if (claimsMatter)
            claims.push_back({registry.claimantOf(link), live.back().ids});
    }
    std::vector<Candidate> kept;
    for (std::size_t i = 0; i < book.size(); ++i) {
        if (book.isClaimed(i))
            continue;
        const auto& slot = book.slot(i);
        const auto& track = book.track(i);
        // One clip shared with an admitted live instance is enough to leave the kept track out, so
        // the two do not both supply a record for it.
        const bool heldLive =
            slot.claimedByInstance && std::ranges::any_of(claims, [&](const LiveClaim& claim) {
                return slot.admits(claim.claimant) && clipIdsOverlap(track.ids, clipIdSet(claim.clipIds));
            });
        if (!heldLive)
            kept.push_back({track.name, track.order, track.ids, nullptr, i, slot.claimedByInstance});
    }

    const ClipIdSet requestedSet(requested.begin(), requested.end());
    // Holds every clip of the live candidates, requested or not.
    ClipIdSet covered;
    for (const auto& candidate : live)
        for (const auto& id : candidate.ids)
            if (!id.empty())
                covered.insert(id);

    std::vector<ObjectRecord> records;
    const auto addRecord = [&](const Candidate& candidate, fmt::Bytes state) {
        // The signature covers the candidate's full clip list, while the record names only the
        // requested clips, each once. With ids a, b, a, c and a request for a and c, the record
        // lists a and c but is signed over all four.
        ObjectRecord record{.name = candidate.name,
                            .order = candidate.order,
                            .signature = clipListSignature(candidate.ids),
                            .state = stripCopiedChunks(std::move(state))};
        ClipIdSet taken;
        for (const auto& id : candidate.ids)
            if (requestedSet.contains(id) && taken.insert(id).second) {
                record.clipIds.push_back(id);
                // Pushed in step with the clip ids, so equal positions belong together. The lookup
                // cannot fail, because each requested id was entered in `sourceOf` first.
                record.sourceIds.push_back(sourceOf.at(id));
            }
        records.push_back(std::move(record));
    };
    if (!requested.empty()) {
        // State is captured only from instances that hold a requested clip, and an empty one
        // yields no record.
        for (const auto& candidate : live)
            if (clipIdsOverlap(candidate.ids, requestedSet))
                if (auto state = candidate.link->captureState(); !state.empty())
                    addRecord(candidate, std::move(state));
        // A kept track not marked `claimedByInstance` gives way if a live instance holds any of
        // its clips, even one not requested: with kept clips a and b, a request for a and b held
        // live, it is skipped. Marked ones have already passed the `heldLive` test.
        for (const auto& candidate : kept)
            if (clipIdsOverlap(candidate.ids, requestedSet) &&
                (candidate.claimedByInstance || !clipIdsOverlap(candidate.ids, covered)))
                addRecord(candidate, book.track(candidate.bookIndex).state);
    }

    for (const auto& record : records)
        filterNotice.clipIdsStored += static_cast<std::uint32_t>(record.clipIds.size());
    filterNotice.recordsStored += static_cast<std::uint32_t>(records.size());

    DocumentArchive archive;
    // With nothing to store, the result is still a written archive, just with an empty blob.
    if (!records.empty())
        archive.blob = writeObjectContainer(records);
    return writeDocumentArchive(archive);
}

fmt::Bytes ArchiveWriter::write(const StoreObjectsFilter* filter)
{
    // No filter means the whole document, the same rule the restore applies.
    if (!filter || filter->documentData)
        return wholeDocumentArchive(filter);
    auto bytes = objectsArchive(*filter, notice);
    statistics.partialBytes += bytes.size();
    auto& record = diagnostics[0];
    record.values = {static_cast<std::int32_t>(notice.audioSourcesRequested),
                     static_cast<std::int32_t>(notice.audioModificationsRequested),
                     static_cast<std::int32_t>(notice.partialStores), static_cast<std::int32_t>(notice.clipIdsStored),
                     static_cast<std::int32_t>(notice.recordsStored)};
    record.wide = static_cast<std::int64_t>(statistics.partialBytes);
    return bytes;
}

std::optional<ArchiveWriter::KeptTrackNote> ArchiveWriter::takeKeptTrackNote() noexcept
{
    if (!keptNote.flagged)
        return std::nullopt;
    // The flag is cleared before the copy is returned, so each note is handed out once, and the
    // caller must go by the optional rather than by `flagged`, which is false in it.
    keptNote.flagged = false;
    return keptNote;
}

} // namespace bt6::ara
