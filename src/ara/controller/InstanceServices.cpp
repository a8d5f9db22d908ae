/*
 * Serves the document's instances: it routes their track blocks, states and tails to the stores,
 * records which track owns which modification, and moves departed tracks through the book. The
 * ownership that claimModifications sets is what findFollowSource consults to find another track
 * whose shared state can be followed. keepDepartedTrack and takeDepartedTrack are tied by the
 * match table, which a successful keep makes stale. unregisterInstance drops a link from the
 * registry only after windows and other instances have heard.
 */
#include "ara/controller/AraDocumentController6.h"

#include <algorithm>

namespace bt6::ara {

namespace {

bool hasRegions(const RegionSequence& sequence)
{
    return !sequence.regions.empty();
}

} // namespace

std::vector<TrackIdentity> AraDocumentController6::snapshotRegionSequences() const
{
    std::vector<TrackIdentity> tracks;
    for (const auto& sequence : document().sequences)
        if (sequence)
            tracks.push_back(sequence->id);
    return tracks;
}

// Gives an answer for exactly one filled sequence: region counts 0, 3, 0 yield the second
// sequence's id, while 2, 1 and 0, 0 both yield nothing.
std::optional<TrackIdentity> AraDocumentController6::singleTrackWithRegions() const
{
    std::optional<TrackIdentity> single;
    for (const auto& sequence : document().sequences) {
        if (!hasRegions(*sequence))
            continue;
        if (single)
            return std::nullopt;
        single = sequence->id;
    }
    return single;
}

// Both facts are passed on because noTrack alone is ambiguous: the count tells a document with no
// filled sequence (0) from one with several (2 or more).
void AraDocumentController6::handOffDocumentBlob()
{
    const auto& sequences = document().sequences;
    const auto withRegions = static_cast<std::size_t>(std::ranges::count_if(sequences, [](const auto& sequence) {
        return hasRegions(*sequence);
    }));
    stores.handOffParkedBlob(withRegions, singleTrackWithRegions().value_or(noTrack));
}

bool AraDocumentController6::storeTrackMapBlock(TrackIdentity track, TrackBlockRecord& record, fmt::Bytes bytes,
                                                bool force)
{
    return stores.storeMapBlock(track, record, std::move(bytes), force);
}

MapBlockFetch AraDocumentController6::fetchTrackMapBlock(TrackIdentity track, TrackBlockRecord& record,
                                                         fmt::Bytes& bytes, bool& fromArchive)
{
    // Comes before the lookup so that a parked blob has its chance to be handed over before the
    // stores are asked.
    handOffDocumentBlob();
    return stores.fetchMapBlock(track, record, bytes, fromArchive);
}

void AraDocumentController6::storeTrackState(TrackIdentity track, fmt::Bytes bytes)
{
    stores.storeSharedState(track, std::move(bytes));
}

int AraDocumentController6::setTrackPrerollLength(TrackIdentity track, double seconds)
{
    // The stores get the new tail even with tailEnabled off; only the notifications depend on the
    // flag.
    if (!stores.setTrackTail(track, seconds) || !tailEnabled)
        return 0;
    int notified = 0;
    const EditScope edit(editLock());
    // Regions of all sequences are announced, not just those of the given track: two sequences
    // with 3 and 1 regions return 4.
    for (const auto& sequence : document().sequences)
        for (const auto* region : sequence->regions) {
            notifyPlaybackRegionContentChanged(*region, onlySignalChanged, true);
            ++notified;
        }
    return notified;
}

int AraDocumentController6::claimModifications(TrackIdentity track, const std::vector<PlaybackRegion*>* regions)
{
    std::vector<const AudioModification*> modifications;
    // A given list wins even when empty, in which case nothing is claimed; the track's own
    // sequence is used only for a null list.
    if (regions) {
        for (const auto* region : *regions)
            if (region)
                modifications.push_back(region->modification);
    } else if (const auto* sequence = document().findSequence(track)) {
        for (const auto* region : sequence->regions)
            modifications.push_back(region->modification);
    }
    int notified = 0;
    for (const auto* modification : modifications) {
        if (!modification)
            continue;
        // Ownership is set whatever the flag says, but with tailEnabled off markNotified is not
        // reached, so nothing is marked without its notice. Two regions of one modification bring
        // it here twice, and markNotified decides whether the second visit notifies.
        stores.setOwner(modification->id, track);
        if (tailEnabled && stores.markNotified(modification->id)) {
            notifyAudioModificationContentChanged(*modification, onlySignalChanged, true);
            ++notified;
        }
    }
    return notified;
}

AraDocumentController6::FollowSource AraDocumentController6::findFollowSource(
    TrackIdentity track, const std::vector<PlaybackRegion*>* regions) const
{
    FollowSource found;
    if (track == noTrack)
        return found;
    const auto sharesState = [&](TrackIdentity owner) {
        const auto* state = stores.sharedState(owner);
        return state && state->version > 0;
    };
    // The caller's regions are searched first and the first usable owner wins; nothing is counted
    // here, so the totals below describe the track's own sequence alone.
    if (regions)
        for (const auto* region : *regions) {
            if (!region || !region->modification)
                continue;
            const auto owner = stores.ownerOf(stores.canonical(region->modification->id));
            if (owner && *owner != track && sharesState(*owner)) {
                found.track = *owner;
                break;
            }
        }
    // Counting goes on after a source is found. With three regions, one unowned, one aliased to
    // another track's modification and one unaliased and owned by the track itself, regions is 3,
    // aliased 1 and ownedElsewhere 1.
    if (const auto* sequence = document().findSequence(track))
        for (const auto* region : sequence->regions) {
            if (!region->modification)
                continue;
            ++found.regions;
            const auto canonical = stores.canonical(region->modification->id);
            if (canonical != region->modification->id)
                ++found.aliased;
            const auto owner = stores.ownerOf(canonical);
            if (owner && *owner != track) {
                ++found.ownedElsewhere;
                if (found.track == noTrack && sharesState(*owner))
                    found.track = *owner;
            }
        }
    // sourceOrder keeps its default when the found owner has no sequence in the document.
    if (found.track != noTrack)
        if (const auto* source = document().findSequence(found.track))
            found.sourceOrder = source->orderIndex;
    return found;
}

Claimant AraDocumentController6::linkIdentity(const AraInstanceLink* link) const
{
    if (!link)
        return {};
    return {link->trackIdentity(), registry.serialOf(*link)};
}

const std::vector<bool>& AraDocumentController6::departedMatchTable()
{
    // The table is reused while the keep counter and the book's size stand still; its bits are
    // indexed like the book's tracks.
    if (matchTableBuilt && matchTableKeptCount == keptTracks && matchTableSize == book.size())
        return matchTable;
    ClipIdSet inDocument;
    for (const auto& source : document().sources)
        for (const auto& modification : source->modifications)
            if (!modification->persistentId.empty())
                inDocument.insert(modification->persistentId);
    matchTable.assign(book.size(), false);
    for (std::size_t i = 0; i < book.size(); ++i)
        matchTable[i] = clipIdsOverlap(book.track(i).ids, inDocument);
    matchTableBuilt = true;
    matchTableKeptCount = keptTracks;
    matchTableSize = book.size();
    return matchTable;
}

std::optional<TakenTrack> AraDocumentController6::takeDepartedTrack(const TrackRecord& query,
                                                                    const std::vector<TrackIdentity>& tracks,
                                                                    MatchNotes* notes, const AraInstanceLink* link)
{
    if (book.empty())
        return std::nullopt;
    // A track that the last edit brought, which the document did not know before, matches by its clips alone.
    bool knownTrack = true;
    if (snapshot.taken && !snapshot.capture && !tracks.empty())
        knownTrack = std::ranges::any_of(tracks, [&](TrackIdentity track) {
            return track != noTrack && std::ranges::find(snapshot.tracks, track) != snapshot.tracks.end();
        });
    std::optional<Claimant> wanting;
    if (link)
        wanting = linkIdentity(link);
    const auto& mask = departedMatchTable();
    std::optional<std::size_t> noted;
    auto taken = book.take(query, mask, knownTrack, notes ? &noted : nullptr, wanting);
    // The notes are written only when the book reports a record; otherwise the caller's values
    // stay as they were. A blank query name does not count as a name match, even against a blank
    // record.
    if (notes && noted) {
        const auto& record = book.track(*noted);
        *notes = {.present = true,
                  .newTrack = !knownTrack,
                  .nameMatches = !query.name.empty() && query.name == record.name,
                  .storedOrder = record.order};
    }
    return taken;
}

KeepResult AraDocumentController6::keepDepartedTrack(AraInstanceLink* link, TrackRecord record,
                                                     const std::function<fmt::Bytes()>& stateSource,
                                                     bool alreadyTook)
{
    if (!link)
        return {.status = KeepStatus::NoClipIds};
    const auto track = link->trackIdentity();
    std::int32_t eligible = 0;
    bool ownedElsewhere = false;
    for (auto* other : registry.links()) {
        if (other == link || other->trackIdentity() != track || !other->isEligibleOwner())
            continue;
        ++eligible;
        if (other->isTrackOwner() && other->isOwnerWithoutView())
            ownedElsewhere = true;
    }
    if (ownedElsewhere)
        return {.status = KeepStatus::OwnedElsewhere, .otherEligibleInstances = eligible};
    const bool anyModification = std::ranges::any_of(
        document().sources, [](const auto& source) { return !source->modifications.empty(); });
    if (!anyModification)
        return {.status = KeepStatus::NoModifications, .otherEligibleInstances = eligible};

    IdentityBlock identity{.bindOrder = registry.currentSerial()};
    // identity.track is set only if the document still lists the sequence; otherwise it keeps its
    // default and all listed sequences go to otherTracks.
    for (const auto sequence : snapshotRegionSequences()) {
        if (sequence == track)
            identity.track = track;
        else
            identity.otherTracks.push_back(sequence);
    }
    std::ranges::sort(identity.otherTracks);
    // The claimant carries the link's own serial only while the link is registered, so a keep
    // belongs before unregisterInstance.
    auto result = book.keep(std::move(record), stateSource, std::move(identity), linkIdentity(link), alreadyTook);
    if (result.status == KeepStatus::Kept)
        ++keptTracks;
    result.otherEligibleInstances = eligible;
    return result;
}

void AraDocumentController6::unregisterInstance(AraInstanceLink& link)
{
    // The link stays registered until the last step, so windows and instances that look it up from
    // these callbacks still find its serial.
    registry.forgetWindowsOf(link);
    // A copy keeps the loop valid if a callback adds or removes links.
    const auto others = registry.links();
    for (auto* other : others)
        if (other != &link)
            other->linkDeparted(link);
    // An instance that covers single regions keys its track by itself; nothing else can reach those entries.
    const auto identity = link.trackIdentity();
    if (identity != noTrack && !document().findSequence(identity))
        stores.forgetTrack(identity);
    registry.remove(link);
}

} // namespace bt6::ara
