#include "ui/editor/library/LoadScout.h"

#include "core/log/Log.h"
#include "platform/PathText.h"
#include "processor/Loadout.h"
#include "ui/editor/EditorContext.h"
#include "ui/editor/library/LibraryLink.h"
#include "ui/editor/library/LibraryMatching.h"

namespace bt6::ui::editor {
namespace {

enum TraceCode : std::uint16_t { StoreStocked = 1872, LoadStarted = 1873, LoadEnded = 1874 };

/// Passes that a lane waits for its match before it takes the library's order as it stands.
constexpr int patienceTicks = 8;

bool isSet(lib::IndexKind kind)
{
    return kind != lib::IndexKind::Audio;
}

/// Ride and crash share a class; their names tell them apart. 0 for a name that says neither.
int cymbalKindOf(const std::string& name)
{
    const auto lower = juce::String(name).toLowerCase();
    if (lower.contains("ride"))
        return Lane::Ride;
    return lower.contains("crash") ? Lane::Crash : 0;
}

bool isCymbalLane(int lane)
{
    return lane == Lane::Ride || lane == Lane::Crash;
}

bool contains(const std::vector<std::string>& paths, const std::string& path)
{
    return std::ranges::find(paths, path) != paths.end();
}

} // namespace

LoadScout::LoadScout(EditorContext& shared, LibraryLink& libraryLink, LibraryMatching& libraryMatching)
    : editor(shared), link(libraryLink), matching(libraryMatching)
{
}

void LoadScout::userLoadStarted(int lane)
{
    if (lane >= 0 && lane < laneCount)
        userChosen[static_cast<std::size_t>(lane)] = true;
}

void LoadScout::rearm()
{
    settled = {};
    stocked = {};
}

void LoadScout::scoutAutoLoad()
{
    auto& loadout = editor.processor.loadout();
    loadout.modeSwitch.applyInputModeChange();
    applyArrivals();
    if (editor.shell.viewState.primaryLibraryFolder().empty())
        return;

    if (const int switches = loadout.modeSwitch.modeSwitchCount(); switches != seenModeSwitches) {
        seenModeSwitches = switches;
        settled = {};
        stocked = {};
        userChosen = {};
        waitTicks = {};
    }

    const bool kit = loadout.modes.inputModeIsAllLanes();
    const bool busy = link.client().isBusy();
    passSnapshot = link.client().snapshot();
    stockStores(kit, busy);
    loadLanes(kit, busy);
    passSnapshot.reset();
}

void LoadScout::applyArrivals()
{
    auto& parked = editor.processor.loadout().parkedSets;
    for (const int lane : {Lane::Toms, Lane::Hat})
        if (parked.takeArrival(lane) != LaneArrival::None)
            editor.tellViews(&ViewWiring::laneLoaded, lane);
}

void LoadScout::stockStores(bool kit, bool busy)
{
    auto& loadout = editor.processor.loadout();
    const auto store = kit ? params::ParkingStore::Shared : params::ParkingStore::Kit;
    std::vector<std::string> used;
    for (int lane = 0; lane < laneCount; ++lane) {
        if (kit && lane != loadout.modes.singleLane())
            continue;
        const auto& held = loadout.parkedSets.parkedSet(store, lane);
        if (held.instrument || !held.path.empty() || loadout.parkedSets.isLoading(store, lane))
            continue;
        auto& laneStocked = stocked[static_cast<std::size_t>(lane)];
        if (laneStocked)
            continue;

        const Candidate* chosen = nullptr;
        const auto choice = choose(lane, busy, used, chosen);
        if (choice == Choice::None) {
            laneStocked = std::ranges::any_of(laneCandidates(lane), [](const auto& c) { return !c.path.empty(); });
            continue;
        }
        if (choice == Choice::Wait)
            continue;
        laneStocked = true;
        used.push_back(chosen->path);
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
    std::vector<std::string> loaded;
    for (int lane = 0; lane < laneCount; ++lane) {
        auto& laneSettled = settled[static_cast<std::size_t>(lane)];
        if (laneSettled)
            continue;
        const bool active = kit || lane == editor.processor.context().currentLane;
        if (loadout.sets.record(lane).present || editor.processor.context().engine.laneInstrument(lane)) {
            laneSettled = true;
            continue;
        }
        if (isOccupied(lane, kit) || !active || loadout.sets.requests.isInFlight(lane))
            continue;

        auto& waited = waitTicks[static_cast<std::size_t>(lane)];
        if (!kit && !matching.isLaneMatchCurrent(lane) && ++waited < patienceTicks)
            continue;
        if (laneCandidates(lane).empty())
            continue;

        const Candidate* chosen = nullptr;
        const auto choice = choose(lane, busy, loaded, chosen);
        if (choice == Choice::Wait)
            continue;
        laneSettled = true;
        if (choice == Choice::None)
            continue;

        const auto path = chosen->path;
        const int articulation = chosen->articulation <= engine::maxArticulations ? static_cast<int>(chosen->articulation) : 0;
        loaded.push_back(path);
        log::trace(LoadStarted, {lane, chosen->drumType != lib::DrumType::Unknown, articulation}, fs::fileName(path));
        matching.forgetLaneKey(lane);
        loadout.loader.loadQubAsync({lane, path, QubLoadOrigin::Auto, articulation},
                                    editor.lifetime.guard([this, lane, path](const QubLoadOutcome& outcome) {
                                        finishScoutLoad(lane, path, outcome.error);
                                    }));
    }
}

LoadScout::Choice LoadScout::choose(int lane, bool busy, const std::vector<std::string>& used,
                                    const Candidate*& chosen)
{
    for (const auto& candidate : laneCandidates(lane)) {
        if (candidate.path.empty() || contains(used, candidate.path))
            continue;
        if (isCymbalLane(lane) && !candidate.measured && busy)
            return Choice::Wait;
        chosen = &candidate;
        return Choice::Take;
    }
    return Choice::None;
}

const std::vector<LoadScout::Candidate>& LoadScout::laneCandidates(int lane)
{
    static const std::vector<Candidate> none;
    if (lane < 0 || lane >= laneCount)
        return none;

    const auto snapshot = passSnapshot ? *passSnapshot : link.client().snapshot();
    const auto match = matching.laneMatch(lane).ranking;
    auto& entry = cache[static_cast<std::size_t>(lane)];
    if (entry.valid && entry.generation == snapshot.generation && entry.match == match)
        return entry.candidates;

    // The lane's match orders the sets it knows; the others follow in the index's order.
    std::map<std::string, std::pair<std::size_t, std::uint64_t>> rankOf;
    if (match)
        for (std::size_t rank = 0; rank < match->entries.size(); ++rank)
            rankOf.try_emplace(match->entries[rank].sound.path, rank, match->entries[rank].sound.articulation);

    const auto type = lib::drumTypeOfLane(lane);
    struct Ranked {
        std::size_t rank;
        int otherCymbal;
        std::size_t order;
        Candidate candidate;
    };
    std::vector<Ranked> ranked;
    std::size_t order = 0;
    for (const auto& record : snapshot.records()) {
        ++order;
        if (!isSet(record.kind) || record.drumType != type)
            continue;
        const auto found = rankOf.find(record.path);
        const int cymbal = isCymbalLane(lane) ? cymbalKindOf(record.name.empty() ? record.path : record.name) : 0;
        ranked.push_back({found != rankOf.end() ? found->second.first : rankOf.size(),
                          cymbal != 0 && cymbal != lane, order,
                          {record.path, record.name, record.drumType, record.hasFeatures,
                           found != rankOf.end() ? found->second.second : 0}});
    }
    std::ranges::sort(ranked, [](const Ranked& a, const Ranked& b) {
        return std::tie(a.otherCymbal, a.rank, a.order) < std::tie(b.otherCymbal, b.rank, b.order);
    });

    entry = {true, snapshot.generation, match, {}};
    for (auto& item : ranked)
        entry.candidates.push_back(std::move(item.candidate));
    return entry.candidates;
}

void LoadScout::finishScoutLoad(int lane, const std::string& path, const std::string& error)
{
    matching.forgetLaneKey(lane);
    log::trace(LoadEnded, {lane, !error.empty()}, fs::fileName(path));
    if (!error.empty())
        return;
    editor.tellViews(&ViewWiring::laneLoaded, lane);
    juce::NullCheckedInvocation::invoke(onLoaded, lane);
}

} // namespace bt6::ui::editor
