/*
 * Works out which articulation the hits of the hi-hat and the toms play, and edits the routing
 * that decides it. The backend tells what is loaded and in force, while the panel state holds the
 * stored routing, from which every edit starts. An edit copies that routing, changes the copy and
 * hands it to `changeRouting`, which makes an undo step only if something differs. Dragging a cut
 * is the exception: `setLadderCuts` writes live and `commitLadderCuts` records the whole move
 * afterwards. Articulations are numbered from 1, whereas zones, rungs and cuts are indexed from 0.
 */
#include "ui/edit/settings/ArticulationSettings.h"

#include "ui/edit/settings/SettingCmd.h"

namespace bt6::ui::edit {
namespace {

using engine::articulationBit;
using engine::StackRouting;

constexpr int leastCutDistance = 4, highestCut = 99;
constexpr auto pedalStep = "Pedal position", reorderStep = "Reorder ladder";

std::vector<int> numbersOf(const engine::ArticulationList& list)
{
    return {list.begin(), list.end()};
}

// The old order is wiped first, so a shorter ladder leaves none of its former rungs behind. Rungs
// beyond the array's size are dropped.
void setLadderOrder(state::ArticulationRouting& routing, std::span<const int> rungs)
{
    routing.ladderOrder = {};
    std::copy_n(rungs.begin(), std::min(rungs.size(), routing.ladderOrder.size()), routing.ladderOrder.begin());
}

// A ladder has one cut fewer than it has rungs: three rungs keep cuts 0 and 1, and everything from
// index 2 on becomes 0, which means unset. With one rung or none, all cuts are cleared.
void clearCutsBeyond(ArticulationSettings::LadderCuts& cuts, std::size_t rungCount)
{
    std::fill(cuts.begin() + std::max(static_cast<int>(rungCount) - 1, 0), cuts.end(), 0);
}

// A changed option counts only when it goes from off to on. The other triggers need just
// `enabled`, whatever `wasEnabled` says.
bool isSwitchedOn(const FillRequest& request)
{
    return request.enabled && !(request.trigger == FillTrigger::OptionChanged && request.wasEnabled);
}

} // namespace

int zoneCountOf(int lane) noexcept
{
    return lane == core::Lane::Hat ? 3 : lane == core::Lane::Toms ? 4 : 0;
}

std::string_view zoneName(int lane, int zone) noexcept
{
    // The hi-hat's fourth entry stays empty and only gives both arrays one type for the choice
    // below; `zoneCountOf` keeps it out of reach.
    constexpr std::array<std::string_view, 4> hat{"CLOSED", "HALF", "OPEN"}, toms{"FLOOR", "LOW", "MID", "HIGH"};
    return zone >= 0 && zone < zoneCountOf(lane) ? (lane == core::Lane::Hat ? hat : toms)[zone] : "";
}

LaneTexts ArticulationSettings::laneStatusTexts() const
{
    const int lane = model.currentLane();
    const auto info = model.backend().laneQubInfo(lane);
    LaneTexts texts;
    if (!info.present)
        return texts;

    texts.noQub = false;
    texts.qubName = info.name;
    texts.sampleCount = info.sampleCount;
    texts.format = info.format;
    texts.articulationList = model.backend().laneArticulations(lane);
    texts.selectedArticulation = currentArticulation(lane);
    // The selected number is at least 1 and at most the list's size, so only an empty list has to
    // be kept from the lookup.
    if (!texts.articulationList.empty())
        texts.articulationName = texts.articulationList[texts.selectedArticulation - 1];
    return texts;
}

ArticulationNames ArticulationSettings::articulationNames(int lane) const
{
    ArticulationNames facts{model.backend().laneArticulations(lane), 0, model.backend().pedalArticulationMask(lane)};
    const auto inUse = model.backend().articulationUse(lane);
    // Articulations for which the backend gives no answer count as carrying samples: with four
    // names and an `inUse` of {true, false}, numbers 1, 3 and 4 get their bit.
    for (int i = 0; i < std::ssize(facts.names); ++i)
        if (i >= std::ssize(inUse) || inUse[i])
            facts.carriesSamples |= articulationBit(i + 1);
    return facts;
}

bool ArticulationSettings::hasArticulationChoices(int lane) const
{
    return zoneCountOf(lane) > 0 && offersChoices() && !model.backend().laneArticulations(lane).empty();
}

bool ArticulationSettings::routesByZone(int lane) const
{
    const auto routing = model.backend().laneDetectSettings(lane);
    // The zone count has to match exactly; a hi-hat whose routing is enabled with two zones does
    // not count as routed by zone.
    return hasArticulationChoices(lane) && routing.enabled && routing.zoneCount() == zoneCountOf(lane);
}

int ArticulationSettings::currentArticulation(int lane) const
{
    const int count = static_cast<int>(model.backend().laneArticulations(lane).size());
    // An upper bound of at least 1 keeps the clamp valid for a lane without articulations, which
    // answers 1. With four articulations, a selected 7 becomes 4.
    return std::clamp(model.backend().selectedArticulation(lane), 1, std::max(count, 1));
}

std::vector<int> ArticulationSettings::selectableArticulations(int lane) const
{
    const auto facts = articulationNames(lane);
    // Neither the stored order nor the allowed mask goes in, so a rung that the user has dropped
    // from `ladderRungs` is still offered and `toggleLadderRung` can restore it.
    const StackRouting unordered{.mode = StackRouting::Mode::HiHat, .useExclusion = ladderRouting(lane).useExclusion};
    return numbersOf(unordered.autoSlots(facts.carriesSamples, facts.pedalMask));
}

// Callers also use the empty answer as the test for whether the zone has a set of its own.
std::string ArticulationSettings::classSlotLabel(int lane, int zone) const
{
    if (zone < 0 || zone >= zoneCountOf(lane) || !hasArticulationChoices(lane))
        return {};
    const auto own = model.backend().classSlot(lane, zone);
    if (!own.present)
        return {};
    return own.articulationName.empty() ? own.qubName : own.qubName + " · " + own.articulationName;
}

// This goes straight to the backend and not through `changeRouting`, so no setting step is
// performed for it here.
void ArticulationSettings::clearClassSlotOf(int zone)
{
    if (classSlotLabel(model.currentLane(), zone).empty())
        return;
    model.backend().clearClassSlot(model.currentLane(), zone);
    model.flushChanges();
}

// Tries three sources in turn: the zone's own slot, then the ladder rung for this openness if the
// lane is in hi-hat mode, then the lane's selected articulation. A disabled routing or a zone out
// of range goes directly to the last.
int ArticulationSettings::routedArticulation(int lane, int zone, float openness) const
{
    const auto routing = model.backend().laneDetectSettings(lane);
    const auto facts = articulationNames(lane);
    if (routing.enabled && zone >= 0 && zone < routing.zoneCount()) {
        // A slot that names an articulation without samples is passed over.
        if ((facts.carriesSamples & articulationBit(routing.zoneSlots[zone])) != 0)
            return routing.zoneSlots[zone];
        const auto rungs = routing.autoSlots(facts.carriesSamples, facts.pedalMask);
        if (routing.mode == StackRouting::Mode::HiHat && rungs.count > 0)
            return rungs.slots[routing.layerForVelocity(rungs.count, openness)];
    }
    return currentArticulation(lane);
}

std::string ArticulationSettings::zoneArticulation(int lane, int zone) const
{
    if (auto own = classSlotLabel(lane, zone); !own.empty())
        return own;
    // There is no measured hit here, so the value of `splitRange` for the zone serves as the
    // openness.
    const float openness = model.backend().laneDetectSettings(lane).splitRange(zone);
    return articulationNames(lane).nameOf(routedArticulation(lane, zone, openness));
}

// The measured value picks the zone first and then, where the ladder decides, the rung. Unlike
// `zoneArticulation`, this does not look at a zone's own set.
int ArticulationSettings::playedArticulation(int lane, float measuredValue) const
{
    return routedArticulation(lane, model.backend().laneDetectSettings(lane).zoneFor(measuredValue), measuredValue);
}

state::ArticulationRouting ArticulationSettings::routingOf(int lane) const
{
    return model.panelSnapshot().lanes[lane].routing;
}

// The mode is the hi-hat's for every lane, and `enabled` is not filled in, so ask
// `laneDetectSettings` whether the lane is routed. Exclusion also comes from there, for the hi-hat
// only; the rest is the stored routing.
StackRouting ArticulationSettings::ladderRouting(int lane) const
{
    const auto stored = routingOf(lane);
    return {.mode = StackRouting::Mode::HiHat,
            .useExclusion = lane == core::Lane::Hat && model.backend().laneDetectSettings(lane).useExclusion,
            .zoneSlots = stored.zoneSlots,
            .allowedMask = stored.routingWord,
            .percentages = stored.splitPercents,
            .slotList = stored.ladderOrder};
}

std::vector<int> ArticulationSettings::ladderRungs(int lane) const
{
    const auto facts = articulationNames(lane);
    return numbersOf(ladderRouting(lane).autoSlots(facts.carriesSamples, facts.pedalMask));
}

std::vector<LadderCut> ArticulationSettings::ladderCuts(int lane) const
{
    const auto stored = routingOf(lane).splitPercents;
    const int count = static_cast<int>(ladderRungs(lane).size()) - 1;
    std::vector<LadderCut> cuts;
    for (int cut = 0; cut < count; ++cut) {
        const bool isSet = stored[cut] >= 1 && stored[cut] <= highestCut;
        // Unset cuts sit in the middle of equal steps: three rungs have two cuts, at 0.5 / 2 =
        // 0.25 and 1.5 / 2 = 0.75. A stored 40 gives 0.40 instead, and 0 or anything above 99
        // counts as unset.
        cuts.push_back({isSet ? stored[cut] / 100.0f : (static_cast<float>(cut) + 0.5f) / static_cast<float>(count), isSet});
    }
    return cuts;
}

int ArticulationSettings::clampLadderCut(int lane, int cut, int percent) const
{
    const auto cuts = ladderCuts(lane);
    if (cut < 0 || cut >= std::ssize(cuts))
        return 0;

    // Neighbours count where they are shown, even if unset. With cuts at 25 and 75, cut 0 may lie
    // from 1 to 71 and cut 1 from 29 to 99, so asking for 80 on cut 0 gives 71.
    const auto percentOf = [&](int index) { return static_cast<int>(std::lround(100.0f * cuts[index].openness)); };
    const int low = cut > 0 ? std::min(percentOf(cut - 1) + leastCutDistance, highestCut) : 1;
    const int high = cut + 1 < std::ssize(cuts) ? percentOf(cut + 1) - leastCutDistance : highestCut;
    // If the neighbours leave no room, `high` falls below `low`; the clamp then stays valid and
    // answers `low`.
    return std::clamp(percent, low, std::max(low, high));
}

// Only computes and writes nothing; a cut that the ladder lacks gives back the stored cuts
// unchanged.
ArticulationSettings::LadderCuts ArticulationSettings::cutsWith(int lane, int cut, int percent) const
{
    auto routing = ladderRouting(lane);
    const auto rungCount = ladderRungs(lane).size();
    if (cut < 0 || cut + 1 >= static_cast<int>(rungCount))
        return routing.percentages;

    clearCutsBeyond(routing.percentages, rungCount);
    // The 0 has to bypass the clamp, which would raise it to at least 1 and so make a set cut of
    // it.
    routing.percentages[cut] = static_cast<std::uint8_t>(percent > 0 ? clampLadderCut(lane, cut, percent) : 0);
    return StackRouting::fromLaneStack(routing).percentages;
}

void ArticulationSettings::writeRouting(int lane, const Routing& routing)
{
    model.editPanelState([&](state::EditPanelState& panels) { panels.lanes[lane].routing = routing; });
}

void ArticulationSettings::changeRouting(int lane, const Routing& before, const Routing& after, const char* stepName, bool newStep)
{
    // The lambdas copy the lane and both routings, because they can run again long after this
    // call. Each writes the complete routing, so undo also puts back cuts that were cleared along
    // with a rung.
    if (before != after)
        cmds::SettingCmd::perform(model, {stepName, [=, this] { writeRouting(lane, after); }, [=, this] { writeRouting(lane, before); }}, newStep);
}

void ArticulationSettings::setLadderCuts(int lane, const LadderCuts& cuts)
{
    model.editPanelState([&](state::EditPanelState& panels) { panels.lanes[lane].routing.splitPercents = cuts; });
}

// The new cuts are already in the panel state, so only the earlier ones are passed in. If the drag
// ended where it began, both routings are equal and no step is made.
void ArticulationSettings::commitLadderCuts(int lane, const LadderCuts& cutsBefore)
{
    auto before = routingOf(lane);
    before.splitPercents = cutsBefore;
    changeRouting(lane, before, routingOf(lane), pedalStep);
}

void ArticulationSettings::resetLadderCut(int cut)
{
    const int lane = model.currentLane();
    auto routing = routingOf(lane);
    routing.splitPercents = cutsWith(lane, cut, 0);
    changeRouting(lane, routingOf(lane), routing, pedalStep);
}

void ArticulationSettings::toggleLadderRung(int articulation)
{
    const int lane = model.currentLane();
    if (std::ranges::count(selectableArticulations(lane), articulation) == 0)
        return;

    auto rungs = ladderRungs(lane);
    const bool dropped = std::erase(rungs, articulation) > 0;
    // A restored rung goes before the first one with a higher number, or to the end: 2 turns 1, 3,
    // 4 into 1, 2, 3, 4, but a reordered 4, 1 into 2, 4, 1.
    if (!dropped)
        rungs.insert(std::ranges::find_if(rungs, [articulation](int rung) { return rung > articulation; }), articulation);
    // The last rung cannot be dropped, as an empty ladder would be stored just like an order that
    // was never set.
    if (rungs.empty())
        return;

    auto routing = routingOf(lane);
    setLadderOrder(routing, rungs);
    clearCutsBeyond(routing.splitPercents, rungs.size());
    changeRouting(lane, routingOf(lane), routing, dropped ? "Drop ladder rung" : "Restore ladder rung");
}

void ArticulationSettings::moveLadderRung(int from, int to)
{
    const int lane = model.currentLane();
    auto rungs = ladderRungs(lane);
    if (from == to || std::min(from, to) < 0 || std::max(from, to) >= std::ssize(rungs))
        return;

    const int moved = rungs[from];
    rungs.erase(rungs.begin() + from);
    // `to` is the rung's index once it has been taken out: moving 0 to 2 turns 1, 2, 3, 4 into 2,
    // 3, 1, 4. The cuts stay at their places and do not travel with the rung.
    rungs.insert(rungs.begin() + to, moved);
    auto routing = routingOf(lane);
    setLadderOrder(routing, rungs);
    changeRouting(lane, routingOf(lane), routing, reorderStep);
}

void ArticulationSettings::fillRouting(int lane, const Routing& filled, const char* stepName, const FillRequest& request)
{
    if (request.asCommand)
        changeRouting(lane, routingOf(lane), filled, stepName, request.newStep);
    else
        writeRouting(lane, filled);
}

std::array<int, 4> ArticulationSettings::tomHitsPerZone(const std::array<float, 3>& splitsHz) const
{
    const auto fromInput = model.backend().inputHitPositions(core::Lane::Toms);
    // Held until the method returns, so it covers the whole walk over the hit map.
    const auto reading = model.backend().lockReads();
    std::vector<float> pitchesHz;
    // Hits whose position is among the input's are left out of the count; the binary search needs
    // those positions in ascending order. For toms, `openness` is used as the pitch in Hz.
    for (const auto& hit : model.backend().hitMap().hitsIn(core::Lane::Toms))
        if (!std::ranges::binary_search(fromInput, hit.position))
            pitchesHz.push_back(hit.openness);
    return tomqub::tomHitsPerZone(pitchesHz, splitsHz);
}

std::optional<tomqub::SoundOrder> ArticulationSettings::setTomRoutes(const FillRequest& request, const std::array<float, 3>& splitsHz)
{
    auto routing = routingOf(core::Lane::Toms);
    const auto facts = articulationNames(core::Lane::Toms);
    // Routes are filled only while all slots are at their defaults, so a single slot that has been
    // set keeps the whole routing as it is. Fewer than two articulations with samples leave
    // nothing to spread over the zones.
    if (!isSwitchedOn(request) || !offersChoices() || std::popcount(facts.carriesSamples) < 2 || routing.zoneSlots != Routing().zoneSlots)
        return std::nullopt;

    // Measuring reads samples, so the names are tried first.
    auto order = tomqub::orderToms(tomqub::slotChoices(facts.names, facts.carriesSamples));
    if (order.method != tomqub::OrderMethod::Names)
        order = tomqub::orderToms(
            tomqub::slotChoices(facts.names, facts.carriesSamples, model.backend().tomRoutes(core::Lane::Toms)));
    if (order.slots.size() < 2)
        return std::nullopt;

    routing.zoneSlots = tomqub::assignTomZones(order.slots, tomHitsPerZone(splitsHz));
    fillRouting(core::Lane::Toms, routing, "Tom sounds", request);
    return order;
}

std::optional<tomqub::SoundOrder> ArticulationSettings::editHatLadder(const FillRequest& request)
{
    auto routing = routingOf(core::Lane::Hat);
    const auto facts = articulationNames(core::Lane::Hat);
    // After a restored session or a mode change the ladder is filled only without an undo step; a
    // request for a command is turned down.
    const bool isRestoring = request.trigger == FillTrigger::SessionRestored || request.trigger == FillTrigger::ModeChanged;
    const bool isUntouched = routing.routingWord == 0 && routing.ladderOrder == Routing().ladderOrder;
    if (!isSwitchedOn(request) || (isRestoring && request.asCommand) || !offersChoices() || !isUntouched)
        return std::nullopt;

    const auto orderBy = [&](std::span<const float> measures) {
        return tomqub::orderHatRungs(tomqub::slotChoices(facts.names, facts.carriesSamples, measures),
                                     ladderRouting(core::Lane::Hat).useExclusion, facts.pedalMask);
    };
    // Names alone are tried first. The ladder is measured only if they do not settle the order and
    // there are at least two rungs.
    auto order = orderBy({});
    if (order.method != tomqub::OrderMethod::Names && order.slots.size() > 1)
        order = orderBy(model.backend().hatLadder(core::Lane::Hat));
    // An ascending order, which includes an empty or single one, is not stored. The ladder then
    // still counts as untouched, and a later request goes through it again.
    if (std::ranges::is_sorted(order.slots))
        return std::nullopt;

    setLadderOrder(routing, order.slots);
    fillRouting(core::Lane::Hat, routing, reorderStep, request);
    return order;
}

} // namespace bt6::ui::edit
