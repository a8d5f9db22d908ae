/*
 * Fills empty lanes, and the parked slots of the store for the other input mode, with the
 * library's best candidates. A pass announces arrivals, stops if there is no library folder,
 * starts over after a mode switch, and then stocks and loads against one index snapshot. The flags
 * in `settled` and `stocked` close a lane's case until a restore or a mode switch opens it again;
 * a lane without its flag is simply looked at on the next pass. Both jobs pick through `choose`,
 * which draws on the cached list of `laneCandidates`.
 */
#include "ui/editor/library/LoadScout.h"

#include "core/log/Log.h"
#include "platform/PathText.h"
#include "processor/Loadout.h"
#include "ui/editor/EditorContext.h"
#include "ui/editor/library/LibraryLink.h"
#include "ui/editor/library/LibraryMatching.h"
#include "ui/library/feed/CymbalFit.h"
#include "ui/library/feed/LibrarySessionFeed.h"

namespace bt6::ui::editor {
namespace {

enum TraceCode : std::uint16_t { StoreStocked = 1872, LoadStarted = 1873, LoadEnded = 1874 };

/// Passes that a lane waits for its match before it takes the library's order as it stands.
constexpr int patienceTicks = 8;

bool isSetRecord(const lib::IndexSnapshot& index, const std::string& path)
{
    // A path that the index does not hold counts as no set, just like a plain audio file.
    const auto* record = index.find(path);
    return record != nullptr && record->kind != lib::IndexKind::Audio;
}

/// The row's own articulation, where the set has one to offer; 0 lets the set choose.
int articulationOf(const library::QubEntry& row)
{
    return row.articulation && *row.articulation >= 0 && *row.articulation <= engine::maxArticulations &&
                   !row.isArticulationRow
               ? static_cast<int>(*row.articulation)
               : 0;
}

} // namespace

LoadScout::LoadScout(EditorContext& shared, LibraryLink& libraryLink, LibraryMatching& libraryMatching)
    : editor(shared), link(libraryLink), matching(libraryMatching)
{}

void LoadScout::userLoadStarted(int lane)
{
    // Lanes out of range are ignored. The mark outlasts `rearm`; only a mode switch clears it.
    if (lane >= 0 && lane < core::laneCount)
        userChosen[static_cast<std::size_t>(lane)] = true;
}

void LoadScout::rearm()
{
    // `userChosen` and `waitTicks` are kept: a restore does not undo the user's choice, and a lane
    // that has used up its patience does not wait again.
    settled = {};
    stocked = {};
}

void LoadScout::scoutAutoLoad()
{
    auto& loadout = editor.processor.loadout();
    // Applied first, so that the switch count and the mode read below already include a change
    // that was waiting.
    loadout.modeSwitch.applyInputModeChange();
    // Comes before the folder check, so arrivals are announced even without a library.
    applyArrivals();
    if (editor.shell.viewState.primaryLibraryFolder().empty())
        return;

    // The initial -1 differs from a first count of 0, so the first pass to get here resets the
    // flags as well.
    if (const int switches = loadout.modeSwitch.modeSwitchCount(); switches != seenModeSwitches) {
        seenModeSwitches = switches;
        settled = {};
        stocked = {};
        userChosen = {};
        waitTicks = {};
    }

    const bool kit = loadout.modes.inputModeIsAllLanes();
    const bool busy = link.client().isBusy();
    // All lanes of a pass are judged against this one snapshot. It is released at the end, so that
    // calls between passes read the current index and no old one is held.
    passSnapshot = link.client().snapshot();
    stockStores(kit, busy);
    loadLanes(kit, busy);
    passSnapshot.reset();
}

void LoadScout::applyArrivals()
{
    auto& parked = editor.processor.loadout().parkedSets;
    for (const int lane : {core::Lane::Toms, core::Lane::Hat})
        if (parked.takeArrival(lane) != LaneArrival::None)
            editor.tellViews(&ViewWiring::laneLoaded, lane);
}

void LoadScout::stockStores(bool kit, bool busy)
{
    auto& loadout = editor.processor.loadout();
    // Kit mode stocks the shared store, and there only the single lane's slot; the other modes
    // stock every lane of the kit store.
    const auto store = kit ? params::ParkingStore::Shared : params::ParkingStore::Kit;
    std::set<std::string> used;
    for (int lane = 0; lane < core::laneCount; ++lane) {
        if (kit && lane != loadout.modes.singleLane())
            continue;
        const auto& held = loadout.parkedSets.parkedSet(store, lane);
        // A slot filled by other means gets no `stocked` flag, so it can still be stocked if it is
        // empty later.
        if (held.instrument || !held.path.empty() || loadout.parkedSets.isLoading(store, lane))
            continue;
        auto& laneStocked = stocked[static_cast<std::size_t>(lane)];
        if (laneStocked)
            continue;

        std::optional<Candidate> chosen;
        const auto choice = choose(lane, busy, used, chosen);
        if (choice == Choice::None) {
            // Having had candidates but no choice closes the case. An empty list does not, as the
            // index may still be filling.
            laneStocked = std::ranges::any_of(laneCandidates(lane), [](const auto& c) { return !c.path.empty(); });
            continue;
        }
        if (choice == Choice::Wait)
            continue;
        // Set before the outcome is known, so a load that fails is not started again on every
        // pass.
        laneStocked = true;
        used.insert(chosen->path);
        log::trace(StoreStocked, {!kit, lane}, fs::fileName(chosen->path));
        loadout.parkedSets.loadQubIntoStore(store, lane, chosen->path, true);
    }
}

bool LoadScout::isOccupied(int lane, bool kit) const
{
    if (kit)
        return userChosen[static_cast<std::size_t>(lane)];
    return std::ranges::any_of(userChosen, [](bool chosen) { return chosen; });
}

void LoadScout::loadLanes(bool kit, bool busy)
{
    auto& loadout = editor.processor.loadout();
    std::set<std::string> loaded;
    for (int lane = 0; lane < core::laneCount; ++lane) {
        auto& laneSettled = settled[static_cast<std::size_t>(lane)];
        if (laneSettled)
            continue;
        const bool active = kit || lane == editor.processor.context().currentLane;
        // A lane that already holds something is settled without a load, and stays so even if it
        // is emptied later, until the flags are reset.
        if (loadout.sets.record(lane).present || editor.processor.context().engine.laneInstrument(lane)) {
            laneSettled = true;
            continue;
        }
        if (isOccupied(lane, kit) || !active || loadout.sets.requests.isInFlight(lane))
            continue;

        auto& waited = waitTicks[static_cast<std::size_t>(lane)];
        // Outside kit mode a lane without a current match is skipped on passes 1 to 7; on the 8th,
        // `++waited` reaches 8 and the lane goes on without the match.
        if (!kit && !matching.isLaneMatchCurrent(lane) && ++waited < patienceTicks)
            continue;
        // The lane stays unsettled, so the first sets that a scan brings in can still be loaded.
        if (laneCandidates(lane).empty())
            continue;

        std::optional<Candidate> chosen;
        const auto choice = choose(lane, busy, loaded, chosen);
        if (choice == Choice::Wait)
            continue;
        // Both no choice and a started load settle the lane, whatever becomes of that load.
        laneSettled = true;
        if (choice == Choice::None)
            continue;

        const auto path = chosen->path;
        const int articulation = articulationOf(*chosen);
        loaded.insert(path);
        log::trace(LoadStarted, {lane, !chosen->isArticulationRow, articulation}, fs::fileName(path));
        matching.forgetLaneKey(lane);
        editor.laneLoading.loadChosenSet(lane, path, articulation, [this, lane, path](const QubLoadOutcome& outcome) {
            finishScoutLoad(lane, path, outcome.error);
        });
    }
}

// `chosen` is filled for `Wait` as well as for `Take`, so callers must go by the returned choice.
LoadScout::Choice LoadScout::choose(int lane, bool busy, const std::set<std::string>& used,
                                    std::optional<Candidate>& chosen)
{
    const auto snapshot = passSnapshot ? *passSnapshot : link.client().snapshot();
    chosen = library::chooseEntryForLane(laneCandidates(lane), lane, snapshot, used);
    if (!chosen)
        return Choice::None;
    // Until the scan has measured them, a ride may still turn out to be a crash.
    return library::isPoorCymbalFit(*chosen, lane, snapshot, busy) ? Choice::Wait : Choice::Take;
}

// The reference points into the cache: a later call for the same lane or `dropCandidates` may
// replace the list, so do not keep it.
const std::vector<LoadScout::Candidate>& LoadScout::laneCandidates(int lane)
{
    static const std::vector<Candidate> none;
    if (lane < 0 || lane >= core::laneCount)
        return none;

    const auto snapshot = passSnapshot ? *passSnapshot : link.client().snapshot();
    const auto match = matching.laneMatch(lane).ranking;
    auto& entry = cache[static_cast<std::size_t>(lane)];
    // Rankings are compared by address. The cache entry shares ownership of its ranking, so a new
    // one cannot turn up at the old address and pass for it.
    if (entry.valid && entry.generation == snapshot.generation && entry.match == match)
        return entry.candidates;

    library::FeedLaneContext context{.index = snapshot, .ranked = match != nullptr, .ranking = match};
    if (match)
        context.reference = match->reference;
    auto rows = library::LibrarySessionFeed::buildLaneClassRows(context, lane);
    std::erase_if(rows, [&](const Candidate& row) { return !isSetRecord(snapshot, row.path); });
    entry = {true, snapshot.generation, match, std::move(rows)};
    return entry.candidates;
}

void LoadScout::finishScoutLoad(int lane, const std::string& path, const std::string& error)
{
    // Done before the error check, so that a failed load forgets the key too.
    matching.forgetLaneKey(lane);
    log::trace(LoadEnded, {lane, !error.empty()}, fs::fileName(path));
    if (!error.empty())
        return;
    editor.tellViews(&ViewWiring::laneLoaded, lane);
    juce::NullCheckedInvocation::invoke(onLoaded, lane);
}

} // namespace bt6::ui::editor
