/*
 * Carries one similar-hit search from the model's hits to a list of keys. `start` records the
 * circumstances and lists the lane's hits as candidates, `step` first fetches their features and
 * then clusters those that arrived, and `finish` completes the clustering and maps rows back to
 * hits. Each step checks that nothing the scan rests on has changed; once it has, the scan stays
 * invalid and yields no hits. Candidates, rows and clustering rows have their own numbering,
 * joined by `rowCandidate`.
 */
#include "ui/edit/similar/SimilarScan.h"

#include "ui/edit/EditViewModel.h"

namespace bt6::ui::edit {
namespace {

constexpr int fetchesPerStep = 12;
constexpr std::uint64_t clusteringBudget = 8192;
constexpr float fetchingShare = 0.7f;
/// A full stroke is at most this far below the lane's loud hits (-12 dB under the upper quartile). Seen from further
/// back, a soft stroke after silence looks like a full one, so only a louder hit is looked at again from there.
constexpr float fullStrokeShare = 0.25f;
constexpr double loudQuantile = 0.75;

/// Ascending; those that are not known are left out.
std::vector<std::int64_t> onsetsOf(const EditBackend& backend, int lane)
{
    std::vector<std::int64_t> onsets;
    for (const auto& hit : backend.hitMap().hitsIn(lane))
        if (const auto onset = backend.hitOnset({lane, hit.position}); onset >= 0)
            onsets.push_back(onset);
    std::ranges::sort(onsets);
    return onsets;
}

} // namespace

SimilarScan::Circumstances SimilarScan::circumstancesOf(EditViewModel& model)
{
    const auto& backend = model.backend();
    const auto& map = backend.hitMap();
    // Compared as a whole in each step, so a change in any one of these values ends the scan.
    return {&backend,         &map,     static_cast<int>(model.mode()), map.nextEditId,
            map.edits.size(), map.rate, backend.featureGeneration()};
}

bool SimilarScan::start(EditViewModel& model, HitKey referenceHit)
{
    *this = {};
    const auto reading = model.backend().lockReads();
    referenceKey = referenceHit;
    circumstances = circumstancesOf(model);
    hearingExpected = model.mode() != ViewMode::Kit || model.backend().trackReady();

    const auto* detected = circumstances.map->findHitAt(referenceHit.lane, referenceHit.position);
    const auto* listed = model.hitAt(referenceHit);
    if (detected == nullptr || listed == nullptr || listed->removed)
        return false;

    // Kept to recognise the hit again if it turns up in another lane.
    referenceOnset = detected->windowStart(model.backend().decimation());
    listCandidates(model);
    // Each candidate gets its slot up front, so features can arrive in any order.
    rows.resize(candidates.size());
    return true;
}

void SimilarScan::listCandidates(EditViewModel& model)
{
    const auto& backend = model.backend();
    const auto onsets = onsetsOf(backend, referenceKey.lane);
    for (const auto& listed : model.laneHits(referenceKey.lane)) {
        if (listed.removed)
            continue;

        Candidate candidate{listed.key.position};
        if (const auto* hit = backend.hitMap().findHitAt(listed.key.lane, listed.key.position)) {
            const auto known = backend.hitOnset(listed.key);
            // A negative onset means unknown, and the start of the hit's window stands in for it.
            const auto onset = known >= 0 ? known : hit->windowStart(backend.decimation());
            const auto next = std::ranges::lower_bound(onsets, onset);
            // `lower_bound` finds the first onset not before this one, so a hit is not measured
            // against itself. With onsets at 1000 and 5000 the second hit's gap is 4000, and the
            // first one's is 1000, counted from the start.
            candidate.gap = onset - (next == onsets.begin() ? 0 : next[-1]);
            candidate.level = hit->velocity;
        }
        pending.push_back(candidates.size());
        candidates.push_back(candidate);
    }

    std::vector<float> levels;
    for (const auto& candidate : candidates)
        levels.push_back(candidate.level);
    if (!levels.empty()) {
        // Eight levels give index 6, the seventh quietest; the index stays below the size for any
        // count. If that level is 0.8, full strokes begin at 0.2. `levels` is a copy because
        // `nth_element` reorders it.
        const auto loud =
            levels.begin() + static_cast<std::ptrdiff_t>(loudQuantile * static_cast<double>(levels.size()));
        std::ranges::nth_element(levels, loud);
        quietestFullStroke = fullStrokeShare * *loud;
    }
}

bool SimilarScan::step(EditViewModel& model)
{
    const auto reading = model.backend().lockReads();
    // The order matters: `followReference` reads through the stored map pointer, which is done
    // only after the comparison has shown that the model still uses that map.
    invalidated = invalidated || circumstancesOf(model) != circumstances || !followReference(model);
    if (invalidated)
        finished = true;
    else if (!pending.empty())
        fetchFeatures(model);
    else if (!clusteringStarted)
        startClustering();
    else
        finished = !similarity.step(clusteringBudget);
    return !finished;
}

// Outside kit mode the track's hits change lanes with the user's choice of drum.
bool SimilarScan::followReference(EditViewModel& model)
{
    const auto& map = *circumstances.map;
    if (map.findHitAt(referenceKey.lane, referenceKey.position) != nullptr)
        return true;

    for (int lane = 0; lane < core::laneCount && model.mode() != ViewMode::Kit; ++lane) {
        const auto* hit = map.findHitAt(lane, referenceKey.position);
        // The same position is not enough; the window must also start where the reference's did
        // when the scan began.
        if (hit != nullptr && map.isEnabled(lane) && hit->windowStart(model.backend().decimation()) == referenceOnset) {
            // This moves all candidates along, since `keyOf` combines their positions with the
            // reference's lane.
            referenceKey.lane = lane;
            return true;
        }
    }
    return false;
}

void SimilarScan::fetchFeatures(EditViewModel& model)
{
    for (int fetched = 0; fetched < fetchesPerStep && !pending.empty(); ++fetched) {
        const auto index = pending.front();
        pending.pop_front();

        const auto status = model.backend().requestHitFeatures(keyOf(index), rows[index]);
        if (status == map::HitSpectrumStatus::Pending) {
            // Goes to the back so that the others get their turn. The loop counts requests and not
            // results, so a few waiting hits may be asked for several times in one slice.
            pending.push_back(index);
        } else if (status == map::HitSpectrumStatus::Ready) {
            if (candidates[index].level >= quietestFullStroke)
                preferRecognisedMeasurement(rows[index], candidates[index].gap, circumstances.rate);
            candidates[index].analysed = true;
        } else {
            unavailable.push_back(index);
        }
    }
}

void SimilarScan::startClustering()
{
    clusteringStarted = true;
    std::vector<float> levels;
    std::size_t referenceRow = 0;
    for (std::size_t index = 0; index < candidates.size(); ++index) {
        if (!candidates[index].analysed)
            continue;
        if (keyOf(index) == referenceKey) {
            referenceAnalysed = true;
            referenceRow = rowCandidate.size();
        }
        // Closes the gaps in place: if candidates 0, 2 and 3 were analysed, they become rows 0, 1
        // and 2. The target is never beyond `index`, so no unread row is overwritten.
        rows[rowCandidate.size()] = rows[index];
        rowCandidate.push_back(index);
        levels.push_back(candidates[index].level);
    }

    rows.resize(rowCandidate.size());
    // Without an analysed reference the similarity stays idle, and its result is empty.
    if (referenceAnalysed && !invalidated)
        similarity.init(std::move(rows), referenceRow, levels);
}

std::vector<HitKey> SimilarScan::finish(SimilarInfo* info)
{
    // Called early, this clusters the hits analysed so far and leaves out those still pending.
    if (!clusteringStarted)
        startClustering();
    finished = true;

    std::vector<HitKey> similar;
    if (!invalidated) {
        similarity.runToEnd();
        // Both the rows and `rowCandidate` ascend, which keeps the hits in the order of the lane.
        for (const auto row : similarity.similarRows())
            similar.push_back(keyOf(rowCandidate[row]));
    }

    if (info != nullptr) {
        *info = {candidates.size(), rowCandidate.size(), similar.size(), similarity.workCount(),
                 referenceAnalysed && !invalidated, referenceKey};
        for (const auto index : rowCandidate)
            info->analysedHits.push_back(keyOf(index));
        for (const auto index : unavailable)
            info->unavailableHits.push_back(keyOf(index));
    }
    return similar;
}

logic::similarrefusal::Reason SimilarScan::refusal() const noexcept
{
    using enum logic::similarrefusal::Reason;
    // Covers a reference whose features did not arrive; where playing would not bring them, no
    // reason is given.
    if (!invalidated && !referenceAnalysed)
        return hearingExpected ? NotHeardYet : None;
    return invalidated || similarity.similarRows().empty() ? HitsChanged : None;
}

float SimilarScan::progress() const noexcept
{
    if (finished || candidates.empty())
        return 1.0f;
    if (clusteringStarted)
        return std::lerp(fetchingShare, 1.0f, similarity.progress());
    // A hit put back in the queue counts as open and an unavailable one as done: with 10 of 40
    // pending this gives 0.525.
    return fetchingShare * static_cast<float>(candidates.size() - pending.size()) /
           static_cast<float>(candidates.size());
}

} // namespace bt6::ui::edit
