/*
 * Sorts what an archive holds into tracks to adopt, records to place and a document blob, without
 * touching the document itself. It also offers two helpers that work on clip ids, one to count
 * instances and one to chain lookups.
 */
#include "ara/archive/RestorePlan.h"

namespace bt6::ara {

RestorePlan planArchiveRestore(const ArchiveReadResult& archive, bool wholeDocument)
{
    RestorePlan plan;
    auto container = readObjectContainer(archive.blob);
    // A damaged container refuses the whole plan, even when the archive's tracks were read well.
    if (container.present && !container.ok) {
        plan.refused = true;
        plan.message = std::move(container.message);
        return plan;
    }
    plan.containerPresent = container.present;
    // Empty when the blob is not a container.
    plan.objects = std::move(container.records);

    if (wholeDocument) {
        plan.tracks = archive.tracks;
        if (!container.present && !archive.blob.empty())
            plan.documentBlob = archive.blob;
        return plan;
    }
    // A selection pasted into a document brings its tracks as records to place; a single track's map block has no
    // track of its own to go to there.
    auto records = tracksToObjectRecords(archive.tracks);
    plan.objects.insert(plan.objects.end(), std::make_move_iterator(records.begin()),
                        std::make_move_iterator(records.end()));
    return plan;
}

std::uint64_t countInstancesMatchingTracks(const std::vector<TrackRecord>& tracks,
                                           const std::vector<std::vector<std::string>>& instanceClipIds)
{
    ClipIdSet restored;
    for (const auto& track : tracks)
        for (const auto& id : track.ids)
            if (!id.empty())
                restored.insert(id);
    // An instance counts once, however many of its ids match.
    std::uint64_t matching = 0;
    for (const auto& ids : instanceClipIds)
        if (clipIdsOverlap(ids, restored))
            ++matching;
    // With 3 lists of which 2 match, the result is 0x0000000200000003.
    return matching << 32 | static_cast<std::uint32_t>(instanceClipIds.size());
}

namespace partial {

ClipLookup documentDataLookup(ClipLookup first, ClipLookup second)
{
    // The returned function owns both lookups, and either of them may be empty.
    return [first = std::move(first), second = std::move(second)](const std::string& id) -> std::optional<CurrentClip> {
        if (first)
            if (auto answer = first(id); answer && !answer->clipId.empty())
                return answer;
        return second ? second(id) : std::nullopt;
    };
}

} // namespace partial

} // namespace bt6::ara
