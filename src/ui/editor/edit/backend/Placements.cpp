/*
 * Builds the list of samples that a lane sounds and where each one starts, from two sources: the
 * published plan and, in kit mode, the analyses that the lane kept while playing live. The live
 * ones are first cut down to one for each hit position, then those that the plan covers too are
 * dropped. Both kinds end up in the same form, live before planned, and sample numbers outside the
 * present instrument's range are removed last.
 */
#include "ui/editor/edit/backend/Placements.h"

#include "processor/ProcessorContext.h"
#include "sources/instrument/Instrument.h"

namespace bt6::ui::editor {
namespace {

Placement placementOf(const map::PlanTrigger& trigger, const map::TriggerPlan& plan) noexcept
{
    // The start lies ahead of the trigger time by the plan's largest stage delay: a trigger time
    // of 10000 with a delay of 64 starts at 9936.
    return {.hitPosition = trigger.sourcePosition,
            .playPosition = trigger.position,
            .start = trigger.triggerTime() - plan.maxStageDelay,
            .sample = trigger.sample,
            .startTrim = trigger.sessionValue,
            .fraction = trigger.fraction,
            .strength = {trigger.rawVelocity, trigger.strength, trigger.usedAltVelocity}};
}

Placement placementOf(const map::SampleAnalysis& played) noexcept
{
    // An analysis gives one position for both fields; placementsOf() then overwrites hitPosition
    // with the key that the analysis was found under.
    return {.hitPosition = played.resolvedPosition,
            .playPosition = played.resolvedPosition,
            .start = played.triggerPosition - played.stageDelay,
            .sample = played.sample,
            .startTrim = played.startTrim,
            .fraction = played.fraction,
            .strength = {played.level, played.rawLevel, played.levelFromRms}};
}

/// For each hit, the last that the lane chose for it by itself.
std::map<std::int64_t, const map::SampleAnalysis*> playedLive(const map::KitLane& ledger, std::int64_t instrumentId)
{
    std::map<std::int64_t, const map::SampleAnalysis*> byHit;
    for (const auto& played : ledger.sampleAnalyses) {
        if (played.instrumentId != instrumentId || played.wasPlanned() ||
            ledger.supersededPositions.contains(played.resolvedPosition))
            continue;
        // operator[] adds a null entry for a new position and the assignment fills it at once, so
        // no null pointer stays in the map. The pointers lead into the ledger and hold only while
        // it is unchanged.
        if (auto& newest = byHit[played.resolvedPosition]; newest == nullptr || played.sequence > newest->sequence)
            newest = &played;
    }
    // emplace() leaves an existing key alone, so an archived analysis only fills a position that
    // the loop above left empty.
    for (const auto& [position, archived] : ledger.archiveIndex)
        if (archived.instrumentId == instrumentId)
            byHit.emplace(position, &archived);
    return byHit;
}

} // namespace

std::vector<Placement> placementsOf(const ProcessorContext& context, int lane)
{
    const auto instrument = context.engine.laneInstrument(lane);
    if (!instrument)
        return {};

    const auto& session = context.map;
    const auto plan = session.port.publishedPlan();
    // A plan made for another instrument counts in that one's sample numbers, so it is passed over
    // as if it had no triggers. A plan that names no instrument for the lane is accepted.
    const bool planFits = plan && (!plan->laneInstruments[lane] || plan->laneInstruments[lane] == instrument.get());
    const auto triggers = planFits ? std::span(plan->lanes[lane]) : std::span<const map::PlanTrigger>();

    std::vector<Placement> placements;
    if (session.store.kitMode) {
        // The map is keyed by hit position, so erasing each trigger's sourcePosition leaves just
        // the hits that the plan lacks, and none is listed from both sources.
        auto live = playedLive(session.store.kit.lanes[lane], session.port.instrumentId(lane));
        for (const auto& trigger : triggers)
            live.erase(trigger.sourcePosition);
        for (const auto& [position, played] : live)
            placements.emplace_back(placementOf(*played)).hitPosition = position;
    }
    for (const auto& trigger : triggers)
        placements.push_back(placementOf(trigger, *plan));

    // Samples count from 1: with a sampleCount of 12, samples 1 to 12 stay, while 0 and 13 are
    // removed.
    std::erase_if(placements,
                  [&](const auto& placed) { return placed.sample < 1 || placed.sample > instrument->sampleCount; });
    return placements;
}

} // namespace bt6::ui::editor
