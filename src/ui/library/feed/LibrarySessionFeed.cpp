/*
 * Turns the library index and the state of the session into the rows of each lane. A rebuild first
 * copies what the hooks report, then computes lane by lane from that copy alone, and last moves
 * the lists into the model, either at once or by way of the builder. Within a lane the rows of its
 * own class come first and the unclassified ones after them; similarity figures and batch
 * placements are laid over the finished rows, so those passes must stay last. A percentage or
 * closeness of -1 means that there is none.
 */
#include "ui/library/feed/LibrarySessionFeed.h"

#include "format/head/Phdm.h"
#include "library/similarity/Similarity.h"
#include "ui/library/feed/MapPointRule.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace bt6::ui::library {
namespace {

using lib::DrumType;
using lib::IndexRecord;

const std::string factSeparator = " \xC2\xB7 ";

/// The articulation under which the rankings know a row: its own, or 0 for a file that lists none.
std::uint64_t rankedArticulationOf(const QubEntry& row, const lib::IndexSnapshot& index)
{
    if (!row.articulation)
        return 0;
    // A row of a file without articulations still carries the number 1, the default of Candidate,
    // while rankings list such a file under 0. The record has to be asked, because the row's
    // number alone cannot tell the two cases apart.
    const IndexRecord* record = index.find(row.path);
    return record != nullptr && !record->articulations.empty() ? static_cast<std::uint64_t>(*row.articulation) : 0;
}

bool isFavourite(const FeedLaneContext& context, const SetIdentity& id)
{
    if (context.favouriteLookup)
        return context.favouriteLookup(id).favorite;
    // The binary search needs the ids in ascending order; in an unsorted list it would miss
    // favourites without any error.
    if (context.favourites)
        return std::binary_search(context.favourites->begin(), context.favourites->end(), id);
    return false;
}

// An articulation of another kind gets no features below, and so no similarity computed here and
// no projected map point.
bool isMeasured(const lib::ArticulationMeasurement& articulation)
{
    return articulation.kind == fmt::measuredRowKind;
}

/// The row as the index describes it, before names, rankings and the map.
QubEntry rowOfRecord(const FeedLaneContext& context, const IndexRecord& record)
{
    QubEntry row;
    row.detail = record.label;
    row.summary = LibrarySessionFeed::feedFactsLine(record);
    // Stays -1 unless a ranking, a reference or a batch placement supplies a figure later.
    row.matchPercent = -1;
    row.favourite = isFavourite(context, record.fingerprint);
    row.indexByte = static_cast<std::uint32_t>(record.publisherKind);
    row.tags = static_cast<std::int32_t>(record.articulationMask);
    row.path = record.path;
    // The index counts a set's previews without saying whether the count is known, so only a count says so.
    row.previewCountKnown = record.previewCount > 0;
    row.previewCount = record.previewCount;
    row.setName = record.name;
    row.id = record.fingerprint;
    row.isVersion6 = record.kind == lib::IndexKind::Set;
    return row;
}

void placeOnMap(QubEntry& row, const lib::FeatureVector& features, bool shown)
{
    const auto projected = lib::projectFeaturesToMap(features);
    const MapPoint point = mapPointFor(projected.x, projected.y);
    row.mapX = point.x;
    row.mapY = point.y;
    // The coordinates are written even when the point is not to be shown. Class rows pass false on
    // the crash lane, whose class is also the ride lane's; unclassified rows pass true on any
    // lane.
    row.hasMapPoint = shown;
}

std::string soundName(const IndexRecord& record, const lib::ArticulationMeasurement* articulation)
{
    // The articulation is named only where there are several to tell apart: a record "A" with the
    // articulations "Edge" and "Bow" gives "A (Edge)" and "A (Bow)", but with "Edge" alone just
    // "A".
    if (articulation == nullptr || record.articulations.size() < 2)
        return record.name;
    return record.name + " (" + articulation->name + ")";
}

/// One sound of a record of the lane's class.
struct Candidate {
    // The three pointers borrow from the snapshot's records, so the snapshot must outlive the
    // candidates. The articulation is null for a record that lists none, the features are null
    // when nothing was measured.
    const IndexRecord* record = nullptr;
    const lib::ArticulationMeasurement* articulation = nullptr;
    const lib::FeatureVector* features = nullptr;
    std::string name;
    std::uint64_t articulationId = 1;
    std::uint64_t rankedId = 0; ///< As the rankings know it.
    std::int32_t tags = 0;
    int similarityPercent = -1;
    double closeness = -1.0;
};

std::vector<Candidate> candidatesOf(const lib::IndexSnapshot& index, DrumType type)
{
    std::vector<Candidate> candidates;
    for (const IndexRecord& record : index.records()) {
        if (record.drumType != type)
            continue;
        if (record.articulations.empty()) {
            // A record without articulations still yields one candidate. Its articulationId stays
            // 1, the same default that a lane's loaded articulation has, and its rankedId stays 0.
            candidates.push_back({.record = &record,
                                  .features = record.hasFeatures ? &record.features : nullptr,
                                  .name = record.name,
                                  .tags = static_cast<std::int32_t>(record.articulationMask)});
            continue;
        }
        for (const auto& articulation : record.articulations)
            candidates.push_back({.record = &record,
                                  .articulation = &articulation,
                                  .features = isMeasured(articulation) ? &articulation.features : nullptr,
                                  .name = soundName(record, &articulation),
                                  .articulationId = articulation.id,
                                  .rankedId = articulation.id,
                                  .tags = static_cast<std::int32_t>(articulation.characterBits)});
    }
    return candidates;
}

std::optional<lib::FeatureVector> loadedFeaturesOf(const lib::IndexSnapshot& index, const std::string& loadedPath)
{
    if (loadedPath.empty())
        return std::nullopt;
    // The search is not limited to the lane's class: a loaded sound of another class still gives
    // similarities, measured by the rules of the lane's class. A record without features is passed
    // over, and then the rows get no similarity.
    for (const IndexRecord& record : index.records())
        if (record.path == loadedPath && record.hasFeatures)
            return record.features;
    return std::nullopt;
}

std::vector<QubEntry> simpleClassRows(const FeedLaneContext& context, int lane, DrumType type)
{
    std::vector<const IndexRecord*> records;
    for (const IndexRecord& record : context.index.records())
        if (record.drumType == type)
            records.push_back(&record);
    // Names compare byte by byte, so "Zed" comes before "apple". Records of equal name keep their
    // order in the index.
    std::stable_sort(records.begin(), records.end(),
                     [](const IndexRecord* a, const IndexRecord* b) { return a->name < b->name; });

    const auto loaded = loadedFeaturesOf(context.index, context.loadedPath);
    std::vector<QubEntry> rows;
    rows.reserve(records.size());
    for (const IndexRecord* record : records) {
        QubEntry row = rowOfRecord(context, *record);
        row.name = record->name;
        if (record->hasFeatures) {
            if (loaded)
                row.similarityPercent =
                    lib::similarityPercent(lib::descriptorDistance(*loaded, record->features, type), type);
            placeOnMap(row, record->features, lane != core::Lane::Crash);
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

// Candidates that the ranking gives a percentage come first, in the ranking's own order; the rest
// follow by name, path and articulation with a match of -1. Without a ranking everything falls
// into the second part.
std::vector<QubEntry> articulationClassRows(const FeedLaneContext& context, int lane, DrumType type)
{
    std::vector<Candidate> candidates = candidatesOf(context.index, type);

    struct RankedPlace {
        std::size_t candidate = 0;
        int matchPercent = -1;
    };
    std::vector<RankedPlace> ranked;
    std::vector<bool> isRanked(candidates.size(), false);
    if (context.ranked && context.ranking) {
        // The keys view the paths inside the records instead of copying them. Should two
        // candidates share path and ranked id, the first one keeps the place, because try_emplace
        // does not overwrite.
        std::map<std::pair<std::string_view, std::uint64_t>, std::size_t> candidateOf;
        for (std::size_t i = 0; i < candidates.size(); ++i)
            candidateOf.try_emplace({candidates[i].record->path, candidates[i].rankedId}, i);
        for (const auto& entry : context.ranking->entries) {
            // A ranking may name sounds that are not among this lane's candidates; those entries
            // are skipped.
            const auto found = candidateOf.find({entry.sound.path, entry.sound.articulation});
            if (found == candidateOf.end())
                continue;
            Candidate& candidate = candidates[found->second];
            // Taken before the test of the match, so a sound with a similarity but no match
            // percentage keeps the similarity and is still listed among the unranked.
            candidate.similarityPercent = entry.similarityPercent;
            if (entry.matchPercent < 0)
                continue;
            ranked.push_back({found->second, entry.matchPercent});
            isRanked[found->second] = true;
            // The closeness is kept only when it is the one that the percentage was made of.
            if (lib::similarityPercent(entry.distance, type) == entry.matchPercent)
                candidate.closeness = lib::closenessOf(entry.distance, type);
        }
    }

    std::vector<std::size_t> unranked;
    for (std::size_t i = 0; i < candidates.size(); ++i)
        if (!isRanked[i])
            unranked.push_back(i);
    // Path and articulation settle equal names, so the order of the rows does not depend on the
    // order of the records.
    std::stable_sort(unranked.begin(), unranked.end(), [&](std::size_t a, std::size_t b) {
        return std::tie(candidates[a].name, candidates[a].record->path, candidates[a].articulationId) <
               std::tie(candidates[b].name, candidates[b].record->path, candidates[b].articulationId);
    });

    // Needed only without rankings; a ranked lane takes its similarities from the ranking's
    // entries instead.
    std::optional<lib::FeatureVector> loaded;
    if (!context.ranked)
        for (const Candidate& candidate : candidates)
            if (candidate.features != nullptr && candidate.record->path == context.loadedPath &&
                (candidate.articulationId == context.loadedArticulation ||
                 (candidate.articulationId == 0 && context.loadedArticulation == 1))) {
                loaded = *candidate.features;
                break;
            }

    // Builds the final row from a candidate. The tags and the name are those of the single sound
    // and replace what the whole record supplied.
    auto rowOf = [&](std::size_t index, int matchPercent) {
        const Candidate& candidate = candidates[index];
        QubEntry row = rowOfRecord(context, *candidate.record);
        row.name = candidate.name;
        row.tags = candidate.tags;
        row.matchPercent = matchPercent;
        row.articulation = static_cast<std::int64_t>(candidate.articulationId);
        // An unranked row never shows a closeness, whatever its candidate holds.
        row.closeness = matchPercent >= 0 ? candidate.closeness : -1.0;
        if (context.ranked)
            row.similarityPercent = candidate.similarityPercent;
        if (candidate.features != nullptr) {
            if (!context.ranked && loaded)
                row.similarityPercent =
                    lib::similarityPercent(lib::descriptorDistance(*loaded, *candidate.features, type), type);
            placeOnMap(row, *candidate.features, lane != core::Lane::Crash);
        }
        return row;
    };

    std::vector<QubEntry> rows;
    rows.reserve(ranked.size() + unranked.size());
    for (const RankedPlace& place : ranked)
        rows.push_back(rowOf(place.candidate, place.matchPercent));
    for (const std::size_t index : unranked)
        rows.push_back(rowOf(index, -1));
    return rows;
}

bool anyRecordHasArticulations(const lib::IndexSnapshot& index)
{
    return std::ranges::any_of(index.records(), [](const IndexRecord& record) { return !record.articulations.empty(); });
}

void sortUnclassifiedRows(std::vector<QubEntry>& rows, std::size_t first)
{
    // Only the tail from `first` on is sorted; the class rows before it keep their order.
    std::stable_sort(rows.begin() + static_cast<std::ptrdiff_t>(first), rows.end(),
                     [](const QubEntry& a, const QubEntry& b) {
                         // The higher match goes first, which also puts rows without a match, at
                         // -1, at the end.
                         if (a.matchPercent != b.matchPercent)
                             return a.matchPercent > b.matchPercent;
                         return std::tie(a.name, a.path, a.articulation) < std::tie(b.name, b.path, b.articulation);
                     });
}

/// Whether a placement of the batch may stand for the row: one whose closeness and percentage agree.
bool placementCounts(const lib::Bpsr6::Placement& placement, bool withPercentages)
{
    if (!std::isfinite(placement.point.x) || !std::isfinite(placement.point.y))
        return false;
    // In a batch without a reference only a placement that carries no figures counts; one with a
    // percentage does not belong there.
    if (!withPercentages)
        return placement.percent == lib::Bpsr6::Placement::unranked && placement.closeness == -1.0;
    // A closeness of 0.714 rounds to 71 and agrees with 71 percent, but not with 72. The finite
    // test stands before the rounding, since lround has no usable result for a NaN.
    return placement.percent <= 100 && std::isfinite(placement.closeness) && placement.closeness >= 0.0 &&
           placement.closeness <= 1.0 && std::lround(placement.closeness * 100.0) == placement.percent;
}

void applyPlacements(std::vector<QubEntry>& rows, const lib::Bpsr6& batch, const lib::IndexSnapshot& index)
{
    const bool withPercentages = batch.reference.has_value();
    for (QubEntry& row : rows) {
        const auto found = batch.placements.find(lib::SoundId{row.path, rankedArticulationOf(row, index)});
        if (found != batch.placements.end() && placementCounts(found->second, withPercentages)) {
            // The batch's point replaces the one projected from the features. hasMapPoint is left
            // as the row builders set it, so a class row on the crash lane gets coordinates but
            // stays off the map.
            const MapPoint point = mapPointFor(found->second.point.x, found->second.point.y);
            row.mapX = point.x;
            row.mapY = point.y;
            if (withPercentages) {
                row.matchPercent = static_cast<std::int32_t>(found->second.percent);
                row.closeness = found->second.closeness;
            }
            continue;
        }
        // Without a valid placement a row leaves the map. Only unclassified rows, the ones flagged
        // as articulation rows, lose their match as well; class rows keep the figures of the
        // lane's ranking.
        row.hasMapPoint = false;
        if (row.isArticulationRow) {
            row.matchPercent = -1;
            row.closeness = -1.0;
        }
    }
}

void applyLaneSimilarity(std::vector<QubEntry>& rows, const lib::Psr6& ranking, const lib::IndexSnapshot& index)
{
    std::map<lib::SoundId, int> similarityOf;
    // Entries without a similarity are left out, so they cannot wipe the figure that a row already
    // has. For a sound listed twice the later entry holds.
    for (const auto& entry : ranking.entries)
        if (entry.similarityPercent >= 0)
            similarityOf.insert_or_assign(entry.sound, entry.similarityPercent);
    for (QubEntry& row : rows)
        if (row.articulation)
            if (const auto found = similarityOf.find({row.path, rankedArticulationOf(row, index)});
                found != similarityOf.end())
                row.similarityPercent = found->second;
}

void computeLane(const FeedCapture& capture, int lane, FeedResult& result)
{
    const DrumType type = feedClassOfLane(lane);
    const auto& captured = capture.lanes[lane];
    FeedLaneContext context{.index = capture.index,
                            .favouriteLookup = capture.favouriteLookup,
                            .loadedPath = captured.loadedPath,
                            .loadedArticulation = captured.loadedArticulation,
                            .favourites = capture.favourites};

    if (capture.hasBatchHook) {
        // The hook's presence alone makes the lane ranked. While the batch is still null there is
        // no ranking either, so the class rows appear in name order without match or similarity.
        context.ranked = true;
        if (capture.batch)
            context.ranking = capture.batch->lanes[lane];
        if (context.ranking)
            context.reference = context.ranking->reference;
        if (capture.batch && capture.batch->reference) {
            // The batch's reference takes the place of the one from the lane's ranking.
            // Unclassified sounds are then judged as the class of the batch's lane, on whichever
            // lane they are listed.
            context.reference = capture.batch->reference;
            context.unclassifiedClass = feedClassOfLane(capture.batch->lane);
            context.batch = capture.batch.get();
        }
    }

    std::vector<QubEntry> rows = LibrarySessionFeed::buildLaneClassRows(context, lane);

    // Remembers where the class rows end, so that the sort below touches only what is appended
    // after them.
    const std::size_t firstUnclassified = rows.size();
    const DrumType judgedAs = context.unclassifiedClass.value_or(type);
    for (const IndexRecord& record : capture.index.records()) {
        if (record.drumType != DrumType::Unknown)
            continue;
        if (record.articulations.empty())
            LibrarySessionFeed::buildUnclassifiedRow(context, record, nullptr, context.reference, judgedAs, rows);
        for (const auto& articulation : record.articulations)
            LibrarySessionFeed::buildUnclassifiedRow(context, record, &articulation, context.reference, judgedAs,
                                                     rows);
    }
    sortUnclassifiedRows(rows, firstUnclassified);

    // A recorded reference ranks every lane, and the rows show the figures that their order was made of: a lane's own
    // ranking may be against another sound (in whole-kit input each lane's own recording, or the set that it holds),
    // and a list shows the rows of every lane of its group.
    const bool rankedByRecording = capture.batch && capture.batch->reference;
    if (capture.hasLaneRankingHook && captured.ranking && !rankedByRecording)
        applyLaneSimilarity(rows, *captured.ranking, capture.index);

    if (capture.hasBatchHook && rankedByRecording) {
        // Uses the batch's own centre when it has one, else the projection of the reference. The
        // batch cannot be null here, because rankedByRecording requires it.
        const auto centre = capture.batch->centre ? *capture.batch->centre
                                                  : lib::projectFeaturesToMap(*capture.batch->reference);
        result.centre[lane] = mapPointFor(centre.x, centre.y);
        result.centreValid[lane] = true;
    }

    // Runs for a batch without a reference too, which then sets positions but no percentages. It
    // comes after the unclassified sort, so new figures do not move rows.
    if (capture.batch)
        applyPlacements(rows, *capture.batch, capture.index);

    result.rows[lane] = std::move(rows);
    // Copied, not moved: the capture is const.
    result.communityRows[lane] = captured.communityRows;
}

} // namespace

// A plain cast, so the numbers of the chip groups must line up with those of DrumType. Renumbering
// either one would file lanes under the wrong class.
lib::DrumType feedClassOfLane(int lane)
{
    // The chip groups are the drum classes.
    return static_cast<DrumType>(chipGroupOf(lane));
}

// --- The computation -----------------------------------------------------------------------------------------------

std::string LibrarySessionFeed::feedFactsLine(const IndexRecord& record)
{
    std::vector<std::string> parts;
    // One dynamic is worth stating, but a single round robin or articulation is not: counts of 1,
    // 1 and 1 give only "1 dynamics".
    if (record.dynamicsCount > 0)
        parts.push_back(std::to_string(record.dynamicsCount) + " dynamics");
    if (record.roundRobinCount > 1)
        parts.push_back(std::to_string(record.roundRobinCount) + " RR");
    if (record.articulationCount > 1)
        parts.push_back(std::to_string(record.articulationCount) + " articulations");
    switch (record.kind) {
    case lib::IndexKind::Legacy3: parts.emplace_back("Legacy v3"); break;
    case lib::IndexKind::Legacy4: parts.emplace_back("Legacy v4"); break;
    case lib::IndexKind::Audio: parts.emplace_back("Audio"); break;
    default: parts.emplace_back("Qub 6"); break;
    }
    // Rounds to whole megabytes of 1,000,000 bytes, but never a file with content down to 0:
    // 300,000 bytes give 1 MB, 2,600,000 give 3 MB, and only 0 bytes give 0 MB.
    const long long megabytes =
        record.fileBytes == 0 ? 0 : std::max(1LL, std::llround(static_cast<double>(record.fileBytes) / 1e6));
    parts.push_back(std::to_string(megabytes) + " MB");

    std::string line;
    for (const std::string& part : parts)
        line += (line.empty() ? "" : factSeparator) + part;
    return line;
}

std::vector<QubEntry> LibrarySessionFeed::buildLaneClassRows(const FeedLaneContext& context, int lane)
{
    const DrumType type = feedClassOfLane(lane);
    // One articulation anywhere in the index, even in another class, is enough to send an unranked
    // lane down the articulation path.
    if (!context.ranked && !anyRecordHasArticulations(context.index))
        return simpleClassRows(context, lane, type);
    return articulationClassRows(context, lane, type);
}

void LibrarySessionFeed::buildUnclassifiedRow(const FeedLaneContext& context, const IndexRecord& record,
                                              const lib::ArticulationMeasurement* articulation,
                                              const Reference& reference, DrumType judgedAs,
                                              std::vector<QubEntry>& rows)
{
    QubEntry row = rowOfRecord(context, record);
    row.name = soundName(record, articulation) + " (Unclassified)";
    row.summary += factSeparator + "Unclassified";
    // This is the mark by which applyPlacements knows the rows whose match it may clear.
    row.isArticulationRow = true;
    const lib::FeatureVector* features = nullptr;
    if (articulation != nullptr) {
        row.articulation = static_cast<std::int64_t>(articulation->id);
        row.tags = static_cast<std::int32_t>(articulation->characterBits);
        if (isMeasured(*articulation))
            features = &articulation->features;
    } else if (record.hasFeatures) {
        features = &record.features;
    }
    if (features != nullptr) {
        placeOnMap(row, *features, true);
        // With a reference in the batch the match is left at -1 here, and applyPlacements fills it
        // from the batch. Otherwise it is computed against the given reference, if there is one.
        const bool batchHasReference = context.batch != nullptr && context.batch->reference.has_value();
        if (!batchHasReference && reference)
            row.matchPercent =
                lib::similarityPercent(lib::descriptorDistance(*reference, *features, judgedAs), judgedAs);
    }
    rows.push_back(std::move(row));
}

FeedResult LibrarySessionFeed::compute(const FeedCapture& capture, const std::function<bool()>& cancelled)
{
    FeedResult result;
    result.rankingsSettled = capture.rankingsSettled;
    result.batch = capture.batch;
    if (capture.batch)
        result.reference = capture.batch->reference;
    result.hasCommunityRows = capture.hasCommunityHook;
    for (int lane = 0; lane < core::laneCount; ++lane) {
        // Lanes that were not reached keep empty lists, so the caller must not install a cancelled
        // result. An empty function, as passed for a rebuild without a builder, means that nothing
        // cancels.
        if (cancelled && cancelled())
            break;
        computeLane(capture, lane, result);
    }
    return result;
}

// --- Capture and install -------------------------------------------------------------------------------------------

LibrarySessionFeed::LibrarySessionFeed(Hooks feedHooks) : hooks(std::move(feedHooks)) {}

LibrarySessionFeed::~LibrarySessionFeed()
{
    *alive = false;
    // The model pointers serve only as key numbers and are not dereferenced, so a model may
    // already be gone. A closure that still gets through finds `alive` false and does not touch
    // the feed.
    if (builder)
        for (LibraryViewModel* model : pendingModels)
            builder->invalidate(reinterpret_cast<LibraryFeedBuilder::Key>(model));
}

void LibrarySessionFeed::setBuilder(std::shared_ptr<LibraryFeedBuilder> feedBuilder)
{
    builder = std::move(feedBuilder);
}

FeedCapture LibrarySessionFeed::capture() const
{
    FeedCapture captured;
    // The snapshot hook must be set, since calling an empty std::function throws; rebuild tests it
    // first.
    captured.index = hooks.snapshot();
    captured.rankingsSettled = !hooks.rankingsSettled || hooks.rankingsSettled();
    if (hooks.batchRanking)
        captured.batch = hooks.batchRanking();
    // The lookup may only be called on the message thread.
    if (!builder)
        captured.favouriteLookup = hooks.favouriteLookup;
    // With a builder these ids are the only source for the favourite mark; without this hook no
    // row is then marked.
    if (hooks.favouriteIds)
        captured.favourites = hooks.favouriteIds();
    // Whether a hook exists is kept apart from what it returned: a set batch hook that returns
    // null still makes the lanes ranked.
    captured.hasBatchHook = static_cast<bool>(hooks.batchRanking);
    captured.hasLaneRankingHook = static_cast<bool>(hooks.laneRanking);
    captured.hasCommunityHook = static_cast<bool>(hooks.communityRows);
    for (int lane = 0; lane < core::laneCount; ++lane) {
        auto& captureLane = captured.lanes[lane];
        if (hooks.lanePath)
            captureLane.loadedPath = hooks.lanePath(lane);
        captureLane.loadedArticulation = hooks.laneArticulation ? hooks.laneArticulation(lane) : 1;
        if (hooks.laneRanking)
            captureLane.ranking = hooks.laneRanking(lane);
        if (hooks.communityRows)
            captureLane.communityRows = hooks.communityRows(lane);
    }
    return captured;
}

void LibrarySessionFeed::rebuild(LibraryViewModel& model)
{
    if (!hooks.snapshot)
        return;
    auto captured = std::make_shared<const FeedCapture>(capture());
    // An empty cancel function is passed because this path computes and installs before it
    // returns.
    if (!builder) {
        install(model, compute(*captured, {}));
        return;
    }

    pendingModels.insert(&model);
    // The job holds no builder, which its last owner may drop meanwhile, and touches the feed and the model only on
    // the message thread while the feed is alive.
    builder->submit(reinterpret_cast<LibraryFeedBuilder::Key>(&model),
                    [this, captured, cancel = builder->cancelFlag(), alive = alive, model = &model] {
                        // Held by a shared pointer because a std::function must be copyable;
                        // copying the installer then does not copy the rows.
                        auto result = std::make_shared<FeedResult>(
                            compute(*captured, [&cancel] { return cancel->load(); }));
                        // compute may have stopped between lanes, so a cancelled result can be
                        // incomplete. An empty installer makes the builder post nothing.
                        if (cancel->load())
                            return LibraryFeedBuilder::Installer{};
                        return LibraryFeedBuilder::Installer{[this, alive, model, result] {
                            // Moving the rows out leaves the shared result spent, so an installer
                            // is good for one call.
                            if (*alive)
                                install(*model, std::move(*result));
                        }};
                    });
}

void LibrarySessionFeed::install(LibraryViewModel& model, FeedResult&& result)
{
    model.holdNotifications();
    // While rankings are unsettled the map is marked as not ready before the lists change. For
    // settled ones it is marked ready only after the last list is in.
    if (!result.rankingsSettled)
        model.setMapReady(false);

    // compute takes the reference from the batch, so a reference here implies a batch and the
    // pointer may be followed.
    if (result.reference)
        model.feed.recordedLane = clampLane(result.batch->lane);
    else
        model.feed.recordedLane.reset();
    model.feed.rankLane = result.batch ? result.batch->lane : -1;
    model.feed.rankFlag = result.reference.has_value();

    for (int lane = 0; lane < core::laneCount; ++lane) {
        model.feed.mapAvailable[lane] = result.centreValid[lane];
        model.feed.recordedMapPoints[lane] = result.centre[lane];
        model.setLaneList(lane, std::move(result.rows[lane]));
        // Without a community hook the model's community lists are left alone instead of being
        // emptied.
        if (result.hasCommunityRows)
            model.setCommunityList(lane, std::move(result.communityRows[lane]));
    }
    model.setMapReady(result.rankingsSettled);
    model.releaseNotifications();
    // Called after the notifications are released, when lists and map state are complete.
    if (onInstalled)
        onInstalled(model);
}

void LibrarySessionFeed::refreshCommunityRows(LibraryViewModel& model)
{
    if (!hooks.communityRows)
        return;
    // Goes past capture and builder: the hook is asked on the calling thread, and the lane lists
    // and the map stay as they are.
    for (int lane = 0; lane < core::laneCount; ++lane)
        model.setCommunityList(lane, hooks.communityRows(lane));
}

} // namespace bt6::ui::library
