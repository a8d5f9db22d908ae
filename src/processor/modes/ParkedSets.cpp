/*
 * Loads sets for the inactive family of modes and exchanges them with the lanes' own sets when the
 * family changes. A load request takes a new generation number, and the finished build goes to the
 * place that still holds that number: a parked place, or the handover of a lane that went live
 * meanwhile. A build whose number is found in neither is dropped.
 */
#include "processor/modes/ParkedSets.h"

#include "core/log/Log.h"
#include "platform/PathText.h"
#include "processor/loading/EngineBuilds.h"

namespace bt6 {
namespace {

using params::ParkingStore;

constexpr std::uint16_t traceLoadFailed = 321, traceParked = 322, traceWentLive = 329, traceStaleDropped = 330;

LaneArrival arrivalOf(bool autoChosen)
{
    return autoChosen ? LaneArrival::AutoChosen : LaneArrival::UserChosen;
}

void traceFailure(ParkingStore store, int lane, const QubLoadOutcome& outcome, const std::string& path)
{
    log::trace(traceLoadFailed, {store, lane, outcome.errorKind, outcome.errorDetail}, fs::fileName(path));
}

} // namespace

ParkedSets::ParkedSets(ProcessorContext& shared, const InputModeState& modeState, LaneSets& laneSets,
                       LaneInstaller& laneInstaller)
    : context(shared), modes(modeState), sets(laneSets), installer(laneInstaller)
{}

void ParkedSets::loadQubIntoStore(ParkingStore store, int lane, const std::string& path, bool autoChosen)
{
    if (!core::isLane(lane) || path.empty())
        return;
    auto& place = placeOf(store, lane);
    if (place.load && place.set.path == path)
        return;

    // A load already under way keeps its former path, which belongs to the instrument still held.
    // With A held, asking for B and then C gives generations 1 and 2 but leaves A as the former
    // path, so B's build is dropped and a failure of C returns to A.
    if (!place.load)
        place.load = Load{0, place.set.path, paths.singleLane};
    place.load->generation = ++lastGeneration;
    place.autoChosen = autoChosen;
    place.set.path = savedPathOf(store, lane) = path;
    paths.present = true;
    if (store == ParkingStore::Shared)
        paths.singleLane = static_cast<std::uint8_t>(lane);

    buildInBackground(context, path, [=, this, generation = lastGeneration](QubBuild build) {
        takeBuild(store, lane, generation, std::move(build));
    });
}

void ParkedSets::takeBuild(ParkingStore store, int lane, std::uint64_t generation, QubBuild build)
{
    if (const auto& load = placeOf(store, lane).load; load && load->generation == generation)
        return park(store, lane, std::move(build));

    // swapLane has moved the load out of the store into the handover under the same generation.
    // The handover is cleared even when the lane no longer waits for it, and the build is then
    // discarded.
    if (auto& handover = handovers[lane]; handover && handover->load.generation == generation) {
        if (isWaiting(lane))
            installDirectly(store, lane, *handover, std::move(build));
        handover.reset();
    }
}

void ParkedSets::park(ParkingStore store, int lane, QubBuild build)
{
    auto& place = placeOf(store, lane);
    const auto load = *std::exchange(place.load, {});
    if (build.instrument) {
        place.set = {std::move(build.instrument), place.set.path, std::move(build.provenance), nullptr};
        return log::trace(traceParked, {store, lane}, fs::fileName(place.set.path));
    }

    traceFailure(store, lane, build.outcome, place.set.path);
    // Without an instrument to fall back on, the failed path stays, so that reloadParkedSets can
    // try it again.
    if (place.set.instrument) {
        place.set.path = savedPathOf(store, lane) = load.formerPath;
        if (store == ParkingStore::Shared)
            paths.singleLane = load.formerSingleLane;
    }
}

bool ParkedSets::isWaiting(int lane) const
{
    const auto& handover = handovers[lane];
    // A newer request, another path on the lane or, outside the kit, a move to another lane ends
    // the wait.
    return handover && sets.requests.isCurrent(handover->ticket) && sets.path(lane) == handover->path &&
           (handover->forKit || lane == context.currentLane);
}

void ParkedSets::installDirectly(ParkingStore store, int lane, const Handover& handover, QubBuild build)
{
    if (!build.instrument) {
        traceFailure(store, lane, build.outcome, handover.path);
        if (context.engine.laneInstrument(lane))
            context.retainedState.laneSets[lane].path = savedPathOf(store, lane) = handover.load.formerPath;
        return;
    }

    const bool merged =
        installer.installParkedSet(lane, {std::move(build.instrument), handover.path, std::move(build.provenance), {}});
    arrivals[lane] = arrivalOf(handover.autoChosen);
    log::trace(traceWentLive, {store, lane, handover.autoChosen, merged}, fs::fileName(handover.path));
}

void ParkedSets::reloadParkedSets(ParkingStore store)
{
    const auto reload = [&](int lane) {
        // The path is passed as a copy, because the load assigns to the saved path itself. An
        // empty path is refused there.
        if (const auto& place = placeOf(store, lane); paths.present && !place.set.instrument && !place.load)
            loadQubIntoStore(store, lane, std::string(savedPathOf(store, lane)));
    };
    if (store == ParkingStore::Shared)
        return reload(modes.singleLane());
    for (int lane = 0; lane < core::laneCount; ++lane)
        reload(lane);
}

void ParkedSets::stockFromLiveLane(bool enteringKit)
{
    const auto store = enteringKit ? ParkingStore::Kit : ParkingStore::Shared;
    const int lane = enteringKit ? context.currentLane.load() : modes.singleLane();
    auto& place = placeOf(store, lane);
    std::string playing = sets.path(lane);
    if (place.set.instrument || !place.set.path.empty() || place.load || playing.empty())
        return;

    // An installed instrument does not change, so the two families can hold the same one, and a bounce that follows
    // at once does not wait for a load.
    if (auto instrument = context.engine.laneInstrument(lane); comesFrom(instrument, playing)) {
        place.set = {std::move(instrument), savedPathOf(store, lane) = playing, sets.details(lane).provenance, nullptr};
        place.autoChosen = true;
        paths.present = true;
        if (store == ParkingStore::Shared)
            paths.singleLane = static_cast<std::uint8_t>(lane);
        return log::trace(traceParked, {store, lane}, fs::fileName(playing));
    }
    // The engine does not hold the instrument that the lane's path names, so there is nothing to
    // share and the file is loaded.
    loadQubIntoStore(store, lane, playing, true);
}

void ParkedSets::dropStaleParkedLoads(int formerSingleLane)
{
    const bool kitIsLive = modes.isKitByRestoreHint();
    int kept = 0;
    const auto dropUnless = [&](ParkedLane& place, bool isParkedSide, const std::string& savedPath) {
        place.autoChosen = false;
        if (place.set.path.empty() && !place.set.instrument)
            return false;
        // A pending load counts as well as an instrument, but the place must be on the parked side
        // and agree with the restored path. With A and B parked and A and C saved, A is kept and B
        // is dropped. Dropping a place also discards its load's generation, so that build finds no
        // taker.
        const bool keeps = (place.set.instrument || place.load) && isParkedSide && place.set.path == savedPath;
        kept += keeps;
        if (!keeps)
            place = {};
        return !keeps;
    };

    int droppedKitLanes = 0;
    for (int lane = 0; lane < core::laneCount; ++lane)
        droppedKitLanes += dropUnless(kitLanes[lane], !kitIsLive, paths.kitPaths[lane]);
    // The shared set must also have been loaded for the lane that the restored state names; an
    // equal path is not enough.
    const bool droppedSingle =
        dropUnless(singleLane, kitIsLive && formerSingleLane == paths.singleLane, paths.singlePath);
    if (droppedKitLanes > 0 || droppedSingle)
        log::trace(traceStaleDropped, {droppedKitLanes, droppedSingle, kept});
    arrivals = {};
}

void ParkedSets::swapWithLanes(bool enteringKit)
{
    paths.present = true;
    if (enteringKit) {
        paths.singleLane = static_cast<std::uint8_t>(context.currentLane);
        paths.singlePath = sets.path(paths.singleLane);
    }
    // Entering the kit, a lane takes its kit set and only the single lane's outgoing set is kept.
    // Leaving it, the sets of all lanes are kept, and the lanes other than the single one are left
    // empty.
    for (int lane = 0; lane < core::laneCount; ++lane) {
        const bool isSingleLane = lane == modes.singleLane();
        if (enteringKit) {
            auto outgoing = swapLane(lane, std::exchange(kitLanes[lane], {}), true);
            if (isSingleLane)
                singleLane = std::move(outgoing);
        } else {
            paths.kitPaths[lane] = sets.path(lane);
            kitLanes[lane] = swapLane(lane, isSingleLane ? std::exchange(singleLane, {}) : ParkedLane{}, false);
        }
    }
}

ParkedSets::ParkedLane ParkedSets::swapLane(int lane, ParkedLane incoming, bool forKit)
{
    ParkedLane outgoing;
    // Must come before the cancel, which ends the wait. The unfinished load returns to the store
    // under its old generation, so a quick change back does not start it again.
    if (isWaiting(lane)) {
        outgoing.load = handovers[lane]->load;
        outgoing.autoChosen = handovers[lane]->autoChosen;
    }
    sets.requests.cancel(lane);

    handovers[lane].reset();
    // The ticket is taken after the cancel, so it stays current until the next request. Path and
    // arrival are read before the set is moved into the lane below.
    if (incoming.load)
        handovers[lane] = {*incoming.load, sets.requests.latest(lane), incoming.set.path, forKit, incoming.autoChosen};
    arrivals[lane] = incoming.set.instrument ? arrivalOf(incoming.autoChosen) : LaneArrival::None;
    outgoing.set = sets.exchange(lane, std::move(incoming.set));
    return outgoing;
}

void ParkedSets::prepareForSessionRate()
{
    for (auto& place : kitLanes)
        refitInstrument(context, place.set.instrument);
    refitInstrument(context, singleLane.set.instrument);
}

} // namespace bt6
