/*
 * Keeps two parallel arrays in step for each lane: the slot records in the retained state and the
 * instruments in the engine. Operations change both at the same index and then publish the lane;
 * those that alter saved slots at the user's request first run the parameter sync. Sets are built
 * at once or in the background, and a background reload is checked again on arrival because the
 * slot, the session rate or the whole state may have changed. Removed slots travel as
 * RetainedStackSlot, so that they can be put back later.
 */
#include "processor/loading/Stacks.h"

#include "core/log/Log.h"
#include "platform/PathText.h"
#include "processor/lanes/LayerLevels.h"
#include "processor/loading/EngineBuilds.h"
#include "state/StackSlots.h"

namespace bt6 {
namespace {

using state::noSlot;
using state::SlotKind;
using state::StackSlot;

constexpr std::uint16_t traceSlotNotMoved = 288, traceStackMoved = 289, traceRateNotReached = 323,
                        traceClassSlotDropped = 326, traceClassSlotFailed = 327, traceClassSlotChanged = 328;

enum class ClassSlotChange { Installed = 1, Cleared = 2 };

// Zones count from 0, so with 3 zones 0 to 2 pass and 3 does not.
bool isZoneOf(SlotKind kind, int zone)
{
    return zone >= 0 && zone < state::zoneCount(kind);
}

/// The slot keeps its zones and, but for the levels and the dynamics, its layer mix.
void fillSlot(StackSlot& slot, const std::string& path, const Instrument& instrument, state::DynamicsWindow dynamics)
{
    // The right side is built in full from the old record before the assignment, so it may read
    // the slot that it replaces. Fields not named here return to their defaults.
    slot = {.filled = true,
            .path = path,
            .layers = slot.layers,
            .classMask = slot.classMask,
            .kind = slot.kind,
            .band = slot.band};
    slot.layers.dynamics = dynamics;
    takeLayerLevels(slot.layers, instrument);
}

} // namespace

// Call it after the record and the engine agree again, since it passes on the lane as it then
// stands.
void Stacks::publish(int lane)
{
    sync.setStackParams(lane);
    publisher.publishLaneSlots(lane);
}

std::string Stacks::loadIntoStackSlot(int lane, int slot, const std::string& path)
{
    return buildIntoSlot(lane, slot, path, false);
}

void Stacks::reloadStackSlotAsync(int lane, int slot, const std::string& path,
                                  std::function<void(std::string error)> done)
{
    if (!core::isLane(lane) || !core::isStackSlot(slot))
        return done("stack load: slot out of range");
    // The restore count is captured now, not when the build ends; a different count on arrival
    // reveals that a restore came between.
    buildInBackground(context, path, [=, this, restores = context.restoreCount](QubBuild build) {
        installReload({lane, slot, path, std::move(build), restores, done});
    });
}

// Takes a finished build, either straight from the load thread's job or from the list held during
// an export. Lane and slot were range-checked before the job began, so they index directly.
void Stacks::installReload(SlotReload reload)
{
    const auto& record = stackOf(reload.lane)[reload.slot];
    // Comparing the path catches a slot that was emptied, refilled or moved while the build ran;
    // installing then would put the set under another record.
    if (context.restoreCount != reload.restores || !record.filled || record.path != reload.path)
        return reload.done("stack load: the slot has changed meanwhile");
    // The export renders the stack as it was when it began; the file that was written over plays after it.
    if (context.renderingFile)
        return heldForExport.push_back(std::move(reload));
    // The session rate may have changed since the build began, or while it was held. If the build
    // cannot be fitted, its instrument becomes null and installIntoSlot returns the reason.
    prepareBuildForSession(reload.build, sessionRate(context));
    reload.done(installIntoSlot(reload.lane, reload.slot, reload.path, reload.build, true));
}

void Stacks::noticeEndedExport()
{
    if (!heldForExport.empty() && !context.renderingFile)
        for (auto& reload : std::exchange(heldForExport, {}))
            installReload(std::move(reload));
}

std::string Stacks::buildIntoSlot(int lane, int slot, const std::string& path, bool keepSettings)
{
    if (!core::isLane(lane) || !core::isStackSlot(slot))
        return "stack load: slot out of range";
    return installIntoSlot(lane, slot, path, buildForEngine(context, path), keepSettings);
}

std::string Stacks::installIntoSlot(int lane, int slot, const std::string& path, const QubBuild& build,
                                    bool keepSettings)
{
    // Leaves before anything is touched, so a failed build does not disturb the set that the slot
    // plays.
    if (!build.instrument)
        return build.outcome.error;

    sync.syncFromParameters();
    // Held to the end of the function, so the engine's instrument, the record and the publication
    // change under one lock.
    const juce::ScopedLock audio(context.audioLock());
    context.engine.exchangeSlotInstrument(lane, slot, build.instrument);
    auto& record = stackOf(lane)[slot];
    if (!keepSettings) {
        fillSlot(record, path, *build.instrument, context.retainedState.editPanel.lanes[lane].dynamics);
    } else {
        record.filled = true;
        record.path = path;
        // Even a reload that keeps settings takes new levels when the slot's room mix is set to
        // follow its set; the rewritten file may carry other levels.
        if (record.isSaved() && record.layers.roomMixMode == state::RoomMixMode::TakeFromSet)
            takeLayerLevels(record.layers, *build.instrument);
    }
    publish(lane);
    return {};
}

std::string Stacks::addToLaneStack(int lane, const std::string& path)
{
    if (!core::isLane(lane))
        return "stack add: lane out of range";
    if (path.empty())
        return "stack add: empty path";
    // This copy of the pointer also keeps mainPath valid below, which refers to text inside the
    // instrument.
    const auto main = context.engine.laneInstrument(lane);
    if (!main)
        return "stack add: no qub loaded";
    // Runs before free slots are counted, because it drops slots that do not load and may so make
    // room.
    reloadLaneStack(lane);

    const auto& stack = stackOf(lane);
    const auto& mainPath = originPath(*main);
    // The lane's own set is added only if it is neither the requested one nor already in a saved
    // slot; class slots do not count.
    const bool addsMain = mainPath != path && std::ranges::none_of(stack, [&](const StackSlot& slot) {
                              return slot.isSaved() && slot.path == mainPath;
                          });
    // Room for both sets is checked before either is loaded. With one free slot and the lane's set
    // still to add, 1 < 2 refuses the request and the stack stays unchanged.
    if (std::ranges::count(stack, false, &StackSlot::filled) < (addsMain ? 2 : 1))
        return "stack add: stack full";
    if (addsMain)
        if (auto error = loadIntoStackSlot(lane, state::firstFreeSlot(stack), mainPath); !error.empty())
            return error;
    return loadIntoStackSlot(lane, state::firstFreeSlot(stack), path);
}

RetainedStackSlot Stacks::takeStackSlot(int lane, int slot)
{
    if (!core::isLane(lane) || !core::isStackSlot(slot) || !stackOf(lane)[slot].filled)
        return {};
    sync.syncFromParameters();
    // The record is copied before removeStackSlot overwrites it, and the engine gives up the
    // instrument in the same step.
    RetainedStackSlot taken{stackOf(lane)[slot], context.engine.exchangeSlotInstrument(lane, slot, nullptr)};
    const int movedDown = state::removeStackSlot(stackOf(lane), slot);
    // The engine repeats the shift that the records made. Taking slot 1 with two slots moved down
    // moves 2 to 1, then 3 to 2; upward order ensures that each target is already free.
    for (int gap = slot; gap < slot + movedDown; ++gap)
        context.engine.moveSlotInstrument(lane, gap + 1, lane, gap);
    publish(lane);
    return taken;
}

// Fits the retained instrument to the current session rate. On failure `retained` is untouched, so
// the caller can return false and the record can be tried again.
bool Stacks::refit(RetainedStackSlot& retained, int lane, int slot) const
{
    const auto prepared = prepareInstrumentForSession(retained.instrument, sessionRate(context));
    if (!prepared.instrument) {
        log::trace(traceRateNotReached, {lane, slot, prepared.outcome.errorDetail});
        return false;
    }
    retained.instrument = prepared.instrument;
    context.engine.warmDetectorSnapshot(*retained.instrument);
    return true;
}

bool Stacks::restoreStackSlot(int lane, int position, RetainedStackSlot& retained)
{
    if (!core::isLane(lane) || !core::isStackSlot(position) || !retained.slot.filled || !retained.instrument)
        return false;
    auto& stack = stackOf(lane);
    const int count = state::countSavedSlots(stack);
    // A position past the saved slots would leave a gap, and the slot just after them must exist
    // and be empty, as the shift runs into it. refit comes last because it is the one test that
    // changes `retained`.
    if (position > count || !core::isStackSlot(count) || stack[count].filled || !refit(retained, lane, position))
        return false;

    sync.syncFromParameters();
    // Goes from the top down so that nothing is overwritten. With 3 saved slots and position 1,
    // slot 2 moves to 3 and 1 to 2, which frees 1.
    for (int slot = count; slot > position; --slot) {
        stack[slot] = std::move(stack[slot - 1]);
        context.engine.moveSlotInstrument(lane, slot - 1, lane, slot);
    }
    stack[position] = std::exchange(retained.slot, {});
    context.engine.exchangeSlotInstrument(lane, position, std::move(retained.instrument));
    publish(lane);
    return true;
}

// Brings the engine's slot into line with its record, building only on a mismatch; an empty record
// clears a leftover instrument. False means a filled record for which nothing could be built, and
// the caller must then remove it.
bool Stacks::reloadSlot(int lane, int index)
{
    auto& slot = stackOf(lane)[index];
    auto instrument = context.engine.slotInstrument(lane, index);
    if (slot.filled ? !comesFrom(instrument, slot.path) : instrument != nullptr) {
        instrument = slot.filled ? buildForEngine(context, slot.path).instrument : nullptr;
        context.engine.exchangeSlotInstrument(lane, index, instrument);
    }
    if (instrument && slot.isSaved() && slot.layers.roomMixMode == state::RoomMixMode::TakeFromSet)
        takeLayerLevels(slot.layers, *instrument);
    return instrument || !slot.filled;
}

void Stacks::reloadLaneStack(int lane)
{
    if (!core::isLane(lane))
        return;
    auto& stack = stackOf(lane);
    bool anyDropped = false;
    for (int index = 0; index < core::stackSlotCount; ++index) {
        // The slot that moves into a gap is looked at in its turn.
        while (!reloadSlot(lane, index)) {
            if (const auto& slot = stack[index]; !slot.isSaved())
                log::trace(traceClassSlotDropped, {lane, index, state::zoneOf(slot)}, fs::fileName(slot.path));
            state::removeStackSlot(stack, index);
            anyDropped = true;
        }
    }
    // The stack parameters are set again only if a drop changed which record stands at which
    // index.
    anyDropped ? publish(lane) : publisher.publishLaneSlots(lane);
}

// A saved slot takes the first free place. A class slot is placed only if the lane has none yet
// for that zone and kind, so a zone already served keeps its set and the arriving one gets noSlot.
int Stacks::placeFor(const StackSlot& slot, int lane)
{
    const auto& stack = stackOf(lane);
    if (slot.isSaved())
        return state::firstFreeSlot(stack);
    const int zone = state::zoneOf(slot);
    return state::findClassSlot(stack, zone, slot.kind) == noSlot ? state::findFreeClassSlot(stack, zone, slot.kind)
                                                                  : noSlot;
}

void Stacks::moveStack(int fromLane, int toLane)
{
    if (std::ranges::none_of(stackOf(fromLane), &StackSlot::filled))
        return;
    sync.syncFromParameters();
    for (int index = 0; index < core::stackSlotCount; ++index) {
        if (!stackOf(fromLane)[index].filled)
            continue;
        // The record leaves the source lane first, whether or not a place is found. One without a
        // place is logged, and its instrument is taken out of the engine too, so that the source
        // lane ends up empty on both sides.
        auto slot = std::exchange(stackOf(fromLane)[index], {});
        if (const int place = placeFor(slot, toLane); place != noSlot) {
            stackOf(toLane)[place] = std::move(slot);
            context.engine.moveSlotInstrument(fromLane, index, toLane, place);
        } else {
            log::trace(traceSlotNotMoved, {fromLane, toLane, index}, fs::fileName(slot.path));
            context.engine.exchangeSlotInstrument(fromLane, index, nullptr);
        }
    }
    publish(fromLane);
    publish(toLane);
    log::trace(traceStackMoved, {fromLane, toLane});
}

void Stacks::buildClassSlotAsync(int lane, int zone, const std::string& path, int band, ClassSlotCallback callback)
{
    if (!callback)
        return;
    // The lane alone decides the kind, and the kind decides how many zones are valid.
    const auto kind = lane == core::Lane::Hat ? SlotKind::Hat : SlotKind::Class;
    if (!core::isLane(lane) || !isZoneOf(kind, zone) || path.empty())
        return callback({.error = "class slot: out of range", .fileMissing = path.empty()}, {});

    // Only builds: neither record nor engine changes here, and the receiver gets a slot that
    // installClassSlot can take. The job holds copies of its arguments and does not use this
    // object.
    buildInBackground(context, path, [=](QubBuild build) {
        auto& outcome = build.outcome;
        if (build.instrument)
            return callback({}, {state::makeClassSlot(path, 0, zone, band, kind), std::move(build.instrument)});
        log::trace(traceClassSlotFailed, {lane, zone, outcome.errorKind, outcome.errorDetail}, fs::fileName(path));
        // A failure is guaranteed a text, so a receiver may test the error alone.
        if (outcome.error.empty())
            outcome.error = "class slot: nothing built";
        callback(std::move(outcome), {});
    });
}

bool Stacks::installClassSlot(int lane, int zone, RetainedStackSlot& retained, SlotKind kind)
{
    const bool installs = retained.slot.filled;
    if (!core::isLane(lane) || !isZoneOf(kind, zone) || (installs && !retained.instrument))
        return false;
    auto& stack = stackOf(lane);
    // A slot that already serves the zone is reused, so a zone does not get two; a free one is
    // sought only when installing. Clearing a zone without a slot therefore returns false.
    int index = state::findClassSlot(stack, zone, kind);
    if (index == noSlot && installs)
        index = state::findFreeClassSlot(stack, zone, kind);
    if (index == noSlot || (installs && !refit(retained, lane, index)))
        return false;

    const auto& given = retained.slot;
    // Built from `given`, which refers to retained.slot, before the exchange below overwrites it.
    // Zone and kind come from the arguments, not from the retained record.
    const auto slot =
        installs ? state::makeClassSlot(given.path, given.sourceTag, zone, given.band, kind) : StackSlot{};
    {
        const juce::ScopedLock audio(context.audioLock());
        // The braces evaluate from left to right and before the assignment, so retained.instrument
        // is still the new one when the engine takes it. Afterwards `retained` holds what was
        // there before, or an empty slot, which clears the zone when passed in again.
        retained = {std::exchange(stack[index], slot),
                    context.engine.exchangeSlotInstrument(lane, index, installs ? retained.instrument : nullptr)};
        publisher.publishLaneSlots(lane);
    }
    log::trace(traceClassSlotChanged,
               {lane, zone, installs ? ClassSlotChange::Installed : ClassSlotChange::Cleared, index, slot.band},
               fs::fileName(installs ? slot.path : retained.slot.path));
    return true;
}

} // namespace bt6
