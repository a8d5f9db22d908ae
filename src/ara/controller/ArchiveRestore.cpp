/*
 * Takes the host's archive from raw stream to the document's own state. The bytes are checked for
 * size, parsed and turned into a plan before the book, the stores or the follow-up flags change,
 * so a refused archive leaves them as they were. The conflict check then decides whether the
 * plan's tracks enter the book whole or are broken up into object records placed by clip. What the
 * current edit has added is noted between its begin and its end, and is left out when live
 * instances are compared with the archive.
 */
#include "ara/controller/ArchiveRestore.h"

#include "ara/archive/RestorePlan.h"

#include <algorithm>
#include <unordered_map>

namespace bt6::ara {

namespace {

/// What the restore reads at most: the host hands the whole archive over at once.
constexpr juce::int64 largestArchiveBytes = juce::int64{1} << 30;

const char* const refusalPrefix = "[bt6 ara] archive restore refused: ";

void logRefusal(const std::string& message)
{
    juce::Logger::writeToLog(juce::String(refusalPrefix) + juce::String::fromUTF8(message.c_str()));
}

// Null gives no clip. A modification without a source still gives one, with its own id and the
// source fields at their defaults.
std::optional<partial::CurrentClip> currentClipOf(const AudioModification* modification)
{
    if (!modification)
        return std::nullopt;
    partial::CurrentClip clip{.clipId = modification->persistentId};
    if (const auto* source = modification->source) {
        clip.sourceId = source->persistentId;
        clip.sampleRate = source->sampleRate;
    }
    return clip;
}

} // namespace

std::vector<std::string> ArchiveRestore::liveInstanceClipIds() const
{
    // An owner with a bound view counts here, though the conflict check skips it. An id held by
    // two owners appears twice.
    std::vector<std::string> ids;
    for (auto* link : registry.links()) {
        const auto track = link->trackIdentity();
        if (!link->isTrackOwner() || track == noTrack || addedSequences.contains(track))
            continue;
        auto own = link->audioModificationIds();
        ids.insert(ids.end(), std::make_move_iterator(own.begin()), std::make_move_iterator(own.end()));
    }
    return ids;
}

ArchiveRestore::Conflict ArchiveRestore::checkConflict(const std::vector<TrackRecord>& tracks) const
{
    Conflict conflict{.followUpPending = followUp, .anySlotClaimed = book.anySlotClaimedByInstance()};
    // Clips created in this edit are taken out of the instances' lists below, so they cannot make
    // an instance look like a match for an archived track.
    ClipIdSet createdNow;
    for (const auto& source : document.sources)
        for (const auto& modification : source->modifications)
            if (createdModifications.contains(modification->id) && !modification->persistentId.empty())
                createdNow.insert(modification->persistentId);

    std::vector<std::vector<std::string>> lists;
    for (auto* link : registry.links()) {
        const auto track = link->trackIdentity();
        if (track == noTrack || !link->isTrackOwner() || !link->isOwnerWithoutView() || addedSequences.contains(track))
            continue;
        auto ids = link->audioModificationIds();
        std::erase_if(ids, [&](const std::string& id) { return createdNow.contains(id); });
        // A list emptied by the line above is still handed on.
        lists.push_back(std::move(ids));
    }
    const auto counts = countInstancesMatchingTracks(tracks, lists);
    // One 64-bit result carries both counts: 0x0000000100000003 reads as three instances, of which
    // one matches.
    conflict.instanceCount = static_cast<std::int32_t>(counts & 0xFFFFFFFF);
    conflict.matchingInstanceCount = static_cast<std::int32_t>(counts >> 32);
    return conflict;
}

partial::ClipLookup ArchiveRestore::documentClipLookup() const
{
    // The map is shared because the returned lookup outlives this call. It holds plain pointers,
    // so the lookup must not be used after a modification is destroyed. If two modifications share
    // an id, the first in document order wins.
    auto byId = std::make_shared<std::unordered_map<std::string, const AudioModification*>>();
    for (const auto& source : document.sources)
        for (const auto& modification : source->modifications)
            if (modification && !modification->persistentId.empty())
                byId->emplace(modification->persistentId, modification.get());
    return [byId](const std::string& id) -> std::optional<partial::CurrentClip> {
        const auto found = byId->find(id);
        return found == byId->end() ? std::nullopt : currentClipOf(found->second);
    };
}

ArchiveRestore::Outcome ArchiveRestore::restore(juce::InputStream& input, const RestoreObjectsFilter* filter,
                                                bool editing)
{
    const auto length = input.getTotalLength();
    if (length == 0)
        return {.accepted = true};
    // JUCE reports an unknown length as negative. The upper limit is tested before the buffer is
    // allocated, and it also keeps the cast to int below lossless.
    if (length < 0 || length > largestArchiveBytes)
        return {};
    fmt::Bytes bytes(static_cast<std::size_t>(length));
    if (input.read(bytes.data(), bytes.size()) != static_cast<int>(length))
        return {};

    const auto archive = readDocumentArchive(bytes);
    if (!archive.ok) {
        logRefusal(archive.message);
        return {};
    }
    const bool wholeDocument = !filter || filter->documentData;
    auto plan = planArchiveRestore(archive, wholeDocument);
    if (plan.refused) {
        logRefusal(plan.message);
        return {};
    }

    bool conflict = false;
    if (!plan.tracks.empty()) {
        const auto check = checkConflict(plan.tracks);
        // Instances stand in the way only if none of them matches: two instances with no match are
        // a conflict, two with one match are not, and neither is a document without instances.
        conflict = check.followUpPending || check.anySlotClaimed ||
                   (check.instanceCount >= 1 && check.matchingInstanceCount == 0);
        if (!conflict) {
            // The book gets a copy, since the result at the end still reads the plan's tracks.
            auto tracks = plan.tracks;
            book.adoptRestoredTracks(tracks);
            departed.restored();
        }
    }

    if (!plan.objects.empty() || conflict) {
        // The whole-document lookup stays empty for a filtered restore without a conflict, which
        // looks clips up through the filter alone.
        const partial::ClipLookup wholeLookup = !filter || conflict ? documentClipLookup() : partial::ClipLookup();
        partial::ClipLookup chosen = wholeLookup;
        if (filter)
            chosen = [filter](const std::string& id) { return currentClipOf(filter->modificationFor(id)); };
        // In a conflict the archived tracks are not lost: they become object records and are
        // placed before the archive's own.
        if (conflict)
            book.placeObjectRecords(tracksToObjectRecords(plan.tracks),
                                    partial::documentDataLookup(chosen, wholeLookup), liveInstanceClipIds(), editing,
                                    true);
        if (!plan.objects.empty())
            book.placeObjectRecords(plan.objects, chosen, liveInstanceClipIds(), editing, false);
    }

    if (wholeDocument && !plan.containerPresent) {
        // Inside an edit the follow-up is only noted, and the edit's end makes it pending. Another
        // restore in the same edit therefore does not find it pending in its conflict check.
        restoredThisEdit = true;
        if (!editing)
            followUp = true;
    }
    if (plan.documentBlob) {
        stores.parkDocumentBlob(std::move(*plan.documentBlob));
        services.handOffDocumentBlob();
    }
    return {.accepted = true, .changed = !plan.tracks.empty() || !plan.objects.empty()};
}

void ArchiveRestore::editBegan()
{
    addedSequences.clear();
    createdModifications.clear();
}

void ArchiveRestore::editEnded()
{
    // A follow-up still pending from earlier survives an edit that restored nothing.
    followUp = followUp || restoredThisEdit;
    restoredThisEdit = false;
    addedSequences.clear();
    createdModifications.clear();
}

} // namespace bt6::ara
