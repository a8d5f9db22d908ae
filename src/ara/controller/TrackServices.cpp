/*
 * Answers track requests by combining the controller's document with the stores. Blocks, states
 * and tails are passed to the stores, and a block fetch first offers the parked blob for hand-off.
 * claimModifications sets the ownership that findFollowSource looks up through canonical ids. New
 * tails and owners are announced through the controller, and only with tailEnabled on.
 */
#include "ara/controller/TrackServices.h"

#include <algorithm>

namespace bt6::ara {

namespace {

bool hasRegions(const RegionSequence& sequence)
{
    return !sequence.regions.empty();
}

} // namespace

// The second filled sequence ends the search with an empty result, so the result alone cannot tell
// several from none; handOffDocumentBlob passes a count along as well.
std::optional<TrackIdentity> TrackServices::singleTrackWithRegions() const
{
    std::optional<TrackIdentity> single;
    for (const auto& sequence : controller.document().sequences) {
        if (!hasRegions(*sequence))
            continue;
        if (single)
            return std::nullopt;
        single = sequence->id;
    }
    return single;
}

void TrackServices::handOffDocumentBlob()
{
    const auto& sequences = controller.document().sequences;
    const auto withRegions = static_cast<std::size_t>(
        std::ranges::count_if(sequences, [](const auto& sequence) { return hasRegions(*sequence); }));
    stores.handOffParkedBlob(withRegions, singleTrackWithRegions().value_or(noTrack));
}

bool TrackServices::storeTrackMapBlock(TrackIdentity track, TrackBlockRecord& record, fmt::Bytes bytes, bool force)
{
    return stores.storeMapBlock(track, record, std::move(bytes), force);
}

MapBlockFetch TrackServices::fetchTrackMapBlock(TrackIdentity track, TrackBlockRecord& record, fmt::Bytes& bytes,
                                                bool& fromArchive)
{
    handOffDocumentBlob();
    return stores.fetchMapBlock(track, record, bytes, fromArchive);
}

void TrackServices::storeTrackState(TrackIdentity track, fmt::Bytes bytes)
{
    stores.storeSharedState(track, std::move(bytes));
}

int TrackServices::setTrackPrerollLength(TrackIdentity track, double seconds)
{
    // The order of the two tests matters: setTrackTail runs even with tailEnabled off, so the
    // stores get the value and only the notifications are skipped.
    if (!stores.setTrackTail(track, seconds) || !tailEnabled)
        return 0;
    int notified = 0;
    // One edit scope spans all the notifications and ends on return.
    const EditScope edit(controller.editLock());
    for (const auto& sequence : controller.document().sequences)
        for (const auto* region : sequence->regions) {
            controller.notifyPlaybackRegionContentChanged(*region, onlySignalChanged, true);
            ++notified;
        }
    return notified;
}

int TrackServices::claimModifications(TrackIdentity track, const std::vector<PlaybackRegion*>* regions)
{
    std::vector<const AudioModification*> modifications;
    // An empty list claims nothing; only a null one falls back to the sequence found for the
    // track, and if there is none the result is 0.
    if (regions) {
        for (const auto* region : *regions)
            if (region)
                modifications.push_back(region->modification);
    } else if (const auto* sequence = controller.document().findSequence(track)) {
        for (const auto* region : sequence->regions)
            modifications.push_back(region->modification);
    }
    int notified = 0;
    for (const auto* modification : modifications) {
        if (!modification)
            continue;
        stores.setOwner(modification->id, track);
        // markNotified must come second: asked with tailEnabled off, it could use up the mark
        // without a notice being sent.
        if (tailEnabled && stores.markNotified(modification->id)) {
            controller.notifyAudioModificationContentChanged(*modification, onlySignalChanged, true);
            ++notified;
        }
    }
    return notified;
}

TrackServices::FollowSource TrackServices::findFollowSource(TrackIdentity track,
                                                            const std::vector<PlaybackRegion*>* regions) const
{
    FollowSource found;
    if (track == noTrack)
        return found;
    // An owner qualifies as a source only once its shared state exists and has a version above 0.
    const auto sharesState = [&](TrackIdentity owner) {
        const auto* state = stores.sharedState(owner);
        return state && state->version > 0;
    };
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
    if (const auto* sequence = controller.document().findSequence(track))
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
                // A pick from the caller's regions stands; the sequence supplies a source only if
                // there was none. With owners B at version 0 and C at version 2, C is taken
                // although both count as owned elsewhere.
                if (found.track == noTrack && sharesState(*owner))
                    found.track = *owner;
            }
        }
    if (found.track != noTrack)
        if (const auto* source = controller.document().findSequence(found.track))
            found.sourceOrder = source->orderIndex;
    return found;
}

} // namespace bt6::ara
