/*
 * Turns the measured hits of the lanes into requests for background workers and picks up finished
 * results by polling on the message thread. Each request carries a hash key built from the index
 * generation, the hits and the lane or set concerned, so that a change in one of them asks for a
 * new answer. syncLanes serves the lists and the per-lane matches, and holds a new index back
 * while the hub is busy. syncLibraryFocus keeps a ranking and memory of its own, which it drops as
 * soon as the folders or the index generation change.
 */
#include "ui/editor/library/LibraryMatching.h"

#include "core/log/Log.h"
#include "params/Catalogue.h"
#include "processor/Brontal6AudioProcessor.h"
#include "processor/Loadout.h"
#include "processor/lanes/PanelValues.h"
#include "ui/editor/library/LibraryLink.h"

namespace bt6::ui::editor {
namespace {

constexpr std::uint64_t fnvPrime = 0x100000001b3ULL;
constexpr std::uint64_t fnvOffset = 0xcbf29ce484222325ULL;
/// A busy hub still gets a new index looked at this often.
constexpr std::uint32_t acceptBusyIndexMs = 10000;
constexpr std::uint16_t laneMatchTrace = 849;

// One FNV-1a step on a whole 64-bit word. The product wraps modulo 2^64 and the order of the calls
// changes the result, so keys are comparable only when they mix the same values in the same order.
std::uint64_t mix(std::uint64_t hash, std::uint64_t value)
{
    return (hash ^ value) * fnvPrime;
}

std::uint64_t mixBytes(std::uint64_t hash, std::string_view bytes)
{
    // The cast keeps a byte such as 0xC3 at 195; a signed char would be widened to a negative
    // number and change the upper 56 bits too.
    for (const char byte : bytes)
        hash = mix(hash, static_cast<unsigned char>(byte));
    return hash;
}

std::uint64_t articulationOf(Brontal6AudioProcessor& processor, int lane)
{
    if (lane < 0 || lane >= core::laneCount)
        return 1;
    return articulationFromValue(
        params::valueOr(processor.context().parameters, params::laneParamId(lane, "art.sel"), 1.0f));
}

/// Outside kit mode the one drum's hits are ranked as the lane that holds them: the lane they were heard on, which
/// stays while the current lane shows no hits of its own, and the lane the take was moved to once the current lane
/// holds those same hits.
void followHits(std::optional<std::uint64_t>& heardHash, int& heardLane, std::uint64_t hash, int lane)
{
    // With hash A remembered on lane 0, a call with A and lane 2 moves the memory to lane 2. With
    // hash 0 remembered on lane 0, a call with 0 and lane 2 leaves it at 0.
    const bool moved = hash != 0 && lane != heardLane;
    if (heardHash != hash || moved) {
        heardHash = hash;
        heardLane = lane;
    }
}

} // namespace

LibraryMatching::LibraryMatching(Brontal6AudioProcessor& owner, LibraryLink& libraryLink)
    : processor(owner), link(libraryLink), laneSpectra(owner.context().map.store)
{}

lib::LaneSpectra::Summary LibraryMatching::summaryOf(int lane, bool kit)
{
    return laneSpectra.summary(lane, kit ? map::MapKind::Kit : map::MapKind::Track);
}

bool LibraryMatching::syncLanes(const Inputs& inputs, std::uint32_t nowMs)
{
    if (inputs.gestureInProgress)
        return false;

    const auto snapshot = link.client().snapshot();
    const bool busy = link.client().isBusy();
    // The first index is taken at once, a later one when the hub is idle or the interval has
    // passed. The unsigned subtraction survives the counter's wrap: from 4294967000 to 9704 it
    // gives 10000.
    if (acceptedIdentity != snapshot.generation &&
        (!acceptedIdentity || !busy || nowMs - acceptedAtMs >= acceptBusyIndexMs)) {
        acceptedIdentity = snapshot.generation;
        acceptedAtMs = nowMs;
    }
    // Never empty here: an empty optional differs from any generation and passes the condition
    // above.
    const auto accepted = *acceptedIdentity;
    const bool kit = processor.loadout().modes.inputModeIsAllLanes();

    bool rebuild = requestRanking(inputs, accepted, snapshot, kit);
    requestLaneMatches(accepted, snapshot, kit);
    // The call stands left of the || so that it runs even when the ranking already asks for a
    // rebuild; the other way round, finished matches would wait for a later tick.
    rebuild = takeLaneMatches(kit) || rebuild;
    return rebuild;
}

bool LibraryMatching::requestRanking(const Inputs& inputs, std::uint64_t accepted, const lib::IndexSnapshot& snapshot,
                                     bool kit)
{
    int lane = kit ? inputs.paneLane : processor.context().currentLane.load();
    const auto summary = summaryOf(lane, kit);
    if (!kit) {
        // Outside kit mode the hits are read for the current lane first, and only then is the lane
        // replaced by the remembered one.
        followHits(singleLaneHash, singleLane, summary.hash, lane);
        lane = singleLane;
    }
    // The hits are measured as the lane's class, so the same hits on another lane are another ranking.
    const auto key = mix(mix(mix(fnvOffset, accepted), summary.hash), static_cast<std::uint64_t>(lane));
    rankKey = key;
    rankingWorker.request(key, snapshot, summary.hits, lane);

    const auto changes = rankingWorker.changeCount();
    if (changes == seenRankingChanges)
        return false;
    seenRankingChanges = changes;
    // The result is taken whenever the worker's count moved, without comparing its key, so it may
    // answer an earlier request than the one just made.
    target = rankingWorker.result();
    return true;
}

void LibraryMatching::requestLaneMatches(std::uint64_t accepted, const lib::IndexSnapshot& snapshot, bool kit)
{
    const auto& sets = processor.loadout().sets;
    for (int lane = 0; lane < core::laneCount; ++lane) {
        // Outside kit mode each lane is compared with the current lane's hits, and the keys differ
        // only by the lane's own set and articulation.
        const auto summary = summaryOf(kit ? lane : processor.context().currentLane.load(), kit);
        const auto path = sets.path(lane);
        const auto articulation = articulationOf(processor, lane);
        const auto key = mix(mixBytes(mix(mix(fnvOffset, accepted), summary.hash), path), articulation);
        laneKeys[static_cast<std::size_t>(lane)] = key;
        laneMatchWorker.request(lane, key, snapshot, summary.hits, {path, path.empty() ? 0 : articulation});
    }
}

bool LibraryMatching::takeLaneMatches(bool kit)
{
    const auto generation = laneMatchWorker.generation();
    if (generation == seenMatchGeneration)
        return false;
    seenMatchGeneration = generation;
    for (int lane = 0; lane < core::laneCount; ++lane) {
        const auto match = laneMatchWorker.result(lane);
        auto& seen = seenMatches[static_cast<std::size_t>(lane)];
        // Compares the pointers, not the entries, so that a lane whose ranking object is unchanged
        // is not logged again. The method still returns true, because the generation moved.
        if (match.ranking == seen)
            continue;
        seen = match.ranking;
        const auto count = match.ranking ? match.ranking->entries.size() : 0;
        const auto best = count > 0 ? match.ranking->entries.front() : lib::Psr6::Entry{};
        log::trace(laneMatchTrace,
                   {lane, kit, static_cast<std::int64_t>(match.key), static_cast<std::int64_t>(count),
                    static_cast<double>(best.distance)},
                   best.sound.path);
    }
    return true;
}

LibraryMatching::HubState LibraryMatching::hubState() const
{
    HubState state;
    // The line feed after each path keeps different lists apart: the folders "a" and "b" give
    // another name than the single folder "ab".
    for (const auto& folder : link.client().folderStatuses())
        state.name += folder.path + '\n';
    state.data = link.client().snapshot();
    state.generation = state.data.generation;
    state.ready = link.client().isReady();
    return state;
}

bool LibraryMatching::syncLibraryFocus(const Inputs& inputs, bool& viewReset)
{
    bool refeed = false;
    const auto state = hubState();
    if (focusGeneration != state.generation || focusName != state.name) {
        // Compared before focusName is overwritten. A new generation of the same folders sets this
        // to false, and a call that finds nothing changed leaves the caller's value alone.
        viewReset = state.name != focusName;
        focusName = state.name;
        focusGeneration = state.generation;
        focusRankingWorker.reset();
        // Without this, hits that give the same key would not be requested again from the worker
        // that was just reset.
        lastRequestKey.reset();
        focusResult.reset();
        focusData = {};
        focusReady = false;
        refeed = true;
    }
    if (!state.ready || inputs.gestureInProgress)
        return refeed;

    const bool kit = processor.loadout().modes.inputModeIsAllLanes();
    const int lane = kit ? inputs.paneLane : processor.context().currentLane.load();
    const auto summary = summaryOf(lane, kit);
    if (!kit)
        followHits(laneKeyMemo, laneKeyLane, summary.hash, lane);
    const int rankedLane = kit ? lane : laneKeyLane;
    const auto key = mix(((summary.hash ^ state.generation) * fnvPrime ^ state.data.generation) * fnvPrime,
                         static_cast<std::uint64_t>(rankedLane));
    if (lastRequestKey != key) {
        lastRequestKey = key;
        focusRankingWorker.request(key, state.data, summary.hits, rankedLane);
    }

    const auto result = focusRankingWorker.result();
    // A result counts only if it answers the present key and index. Until one does, the previous
    // result stays in place, also while new hits are being ranked.
    if (result && result != focusResult && result->key == key && result->indexGeneration == state.data.generation) {
        focusResult = result;
        focusData = state.data;
        focusReady = true;
        refeed = true;
    }
    return refeed;
}

void LibraryMatching::resetAll()
{
    // The focus ranking is left alone here; syncLibraryFocus clears it when it sees other folders
    // or another generation.
    laneMatchWorker.reset();
    rankingWorker.reset();
    target.reset();
    laneKeys = {};
    seenMatches = {};
}

core::LaneMatchWorker::Match LibraryMatching::laneMatch(int lane) const
{
    if (lane < 0 || lane >= core::laneCount)
        return {};
    return laneMatchWorker.result(lane);
}

bool LibraryMatching::isLaneMatchCurrent(int lane) const
{
    const auto match = laneMatch(lane);
    const auto& key = laneKeys[static_cast<std::size_t>(lane)];
    // False after forgetLaneKey until the next syncLanes sets a key again, and false while the
    // worker still holds the answer to an older key.
    return key && match.ranking && match.key == *key;
}

} // namespace bt6::ui::editor
