/*
 * Aligns hits of the track's plan against the lane's own input and holds them until they are due.
 * In each segment scheduleMapHits first updates `acceptStart`, the point since which playback has
 * run without a break, then collects the triggers whose windows were just heard and passes them to
 * queueMapHit in order of time. A hit that can still start on time goes into `queue` for playback
 * and into `recent` as a note that it was taken. hasQueued and linesUp answer from `recent`, so
 * their answers hold only once scheduleMapHits has run for the segment.
 */
#include "engine/lane/MapHitPlayer.h"

#include <algorithm>
#include <utility>

namespace bt6::engine {
namespace {

map::HitKey keyOf(const map::PlanTrigger& trigger) noexcept
{
    return {trigger.sourcePosition, trigger.tag};
}

// Goes through the block, so the same trigger gets a different position in each pass of a loop.
std::int64_t lanePositionOf(const map::PlanTrigger& trigger, const ScanBlock& block) noexcept
{
    return block.fromTrack(block.plan->toEngine(trigger.sourcePosition));
}

} // namespace

// Swaps, so `learned` comes back holding the previous detector. The reset then drops the hits that
// were aligned with that one.
void MapHitPlayer::setDetector(detect::Al6& learned) noexcept
{
    std::swap(detector, learned);
    reset();
}

// With `acceptStart` empty, canAlign refuses everything until the next scheduleMapHits sets it
// anew.
void MapHitPlayer::reset() noexcept
{
    detector.resetHitState();
    queue.clear();
    recent.clear();
    acceptStart.reset();
    expectedTrackPos = -1;
}

HitRecord MapHitPlayer::recordOf(const map::PlanTrigger& trigger, const PlanView& plan) noexcept
{
    return {.level = trigger.rawVelocity,
            .velocity = trigger.velocity,
            .pick = {.sampleId = trigger.sample},
            .noProbe = trigger.flagged,
            .editId = trigger.editId,
            .mapHitPos = trigger.added ? -1 : trigger.sourcePosition,
            .mapHitTag = trigger.tag,
            .mapHint = trigger.optionValue,
            .zoneValue = trigger.openness,
            .articulation = trigger.slot,
            .levelFromRms = trigger.usedAltVelocity,
            .givenZone = trigger.articulation,
            .rawLevel = trigger.strength,
            .mapUsesWindow = trigger.sessionAdded || plan->fullKitPlan};
}

bool MapHitPlayer::mapHitExists(const PlanView& plan, map::HitKey key) const noexcept
{
    return plan.instrument() == chain.instrument() && plan.hasUnchangedHit(key);
}

bool MapHitPlayer::planHasWrongPolarity(const PlanView& plan) const noexcept
{
    return plan->refineOn && plan.wasMeasuredFlipped() != chain.polarity.isInverted();
}

// The plan is asked again at the end, so a hit that was queued but has since been changed or
// deleted no longer counts.
bool MapHitPlayer::hasQueued(const map::PlanTrigger& trigger, const ScanBlock& block) const noexcept
{
    const auto position = lanePositionOf(trigger, block);
    const auto isSame = [&](const QueuedHit& hit) { return hit.key == keyOf(trigger) && hit.position == position; };
    return !trigger.added && std::ranges::any_of(recent, isSame) && mapHitExists(block.plan, keyOf(trigger));
}

bool MapHitPlayer::linesUp(const map::PlanCaptureWindow& captured, const ScanBlock& block) const noexcept
{
    const auto at = block.plan->toEngine(captured.position);
    return std::ranges::any_of(block.plan.secondaryIn(at, at + 1), [&](const map::PlanTrigger& copy) {
        const auto position = lanePositionOf(copy, block);
        const auto queued = [&](const QueuedHit& hit) { return hit.key == keyOf(copy) && hit.position == position; };
        return copy.sourcePosition == captured.position && canAlign(copy, position) &&
               std::ranges::any_of(recent, queued);
    });
}

// The window ends at `position`: with 512 frames and position 1000 it begins at 489, so
// `acceptStart` must be 489 or earlier.
bool MapHitPlayer::canAlign(const map::PlanTrigger& trigger, std::int64_t position) const noexcept
{
    return acceptStart && position - history.grid().windowFrames() + 1 >= *acceptStart &&
           history.holdsWindow(position) && chain.hasSample(trigger.sample);
}

void MapHitPlayer::scheduleMapHits(const ScanResult& scan, const ScanBlock& block) noexcept
{
    // A jump or a loop wrap shows as a track position other than the one the last segment led to;
    // -1 means that there is nothing to compare with yet.
    if (!acceptStart || !scan.historyContinues || (expectedTrackPos >= 0 && block.trackPos != expectedTrackPos))
        acceptStart = block.start;
    expectedTrackPos = block.toTrack(block.end());
    recent.eraseIf([&](const QueuedHit& hit) { return hit.expiry < block.start; });

    const auto& plan = block.plan;
    // Returns only after the upkeep above, so that breaks are still noticed while the plan belongs
    // to another instrument.
    if (block.trackPos < 0 || plan.instrument() != chain.instrument())
        return;

    // The analysis signal trails the input at high rates, so this is not quite the segment's own range.
    const auto& analysis = scan.analysis;
    const core::Range heard{
        block.toTrack(analysis.grid.fromAnalysis(analysis.firstIndex)),
        block.toTrack(analysis.grid.fromAnalysis(analysis.firstIndex + std::ssize(analysis.signal)))};

    // In order of time, as the detector seeks each hit after the one before.
    auto& triggers = heardTriggers;
    triggers.clear();
    // One trigger for each source position, and the first one added wins. The secondary triggers
    // go first, so they take precedence over the plan's other triggers at the same place.
    const auto add = [&](const map::PlanTrigger& trigger) {
        if (std::ranges::find(triggers, trigger.sourcePosition, &map::PlanTrigger::sourcePosition) == triggers.end())
            triggers.insertSorted(&trigger, &map::PlanTrigger::sourcePosition);
    };
    std::ranges::for_each(plan.secondaryIn(heard.start, heard.end), add);
    // Hits that the plan aligned for the other polarity have to be aligned again here. The lookup
    // may reach beyond the range, hence the check against `heard`.
    if (planHasWrongPolarity(plan))
        for (const auto& trigger : plan.triggersAround(heard.start, heard.end))
            if (heard.contains(plan->toEngine(trigger.sourcePosition)) && plan.hasUnchangedHit(keyOf(trigger)))
                add(trigger);

    for (const auto* trigger : triggers)
        queueMapHit(*trigger, block);
}

void MapHitPlayer::queueMapHit(const map::PlanTrigger& trigger, const ScanBlock& block) noexcept
{
    const auto& grid = history.grid();
    const auto position = lanePositionOf(trigger, block);
    // A full `recent` turns the hit away before it is queued: without its note there, hasQueued
    // would deny it and it could be played a second time as planned.
    if (!canAlign(trigger, position) || recent.full())
        return;

    HitRecord hit = recordOf(trigger, block.plan);
    hit.origin = HitOrigin::Map;
    hit.hitPos = grid.snapped(position);
    hit.mapPos = block.toTrack(position);
    hit.windowPos = history.findAttack(position);
    detector.setQuickAlign(chain.settings().alignMode);
    chain.align(hit, history.historyWindow(position), detector);
    detector.acceptLastHit();

    // The plan plays a confirmed hit itself. It is measured only to keep the detector and the polarity up to date.
    if (trigger.confirmed && !planHasWrongPolarity(block.plan))
        return;

    // Planned hits do not wait for the stealth fade, so they have the whole look-ahead.
    const auto& scheduler = chain.scheduler;
    scheduler.place(hit, 0);
    const auto plannedLatency = block.plan->toEngine(block.plan->maxStageDelay);
    // A start that has already passed is not queued and leaves no note. The note outlives the
    // longer of the two latencies by two window delays: position 10000, latencies 2000 and 3000
    // and a delay of 250 give 13500.
    if (hit.playPos >= block.start && queue.add(hit))
        recent.push({keyOf(trigger), position,
                     position + std::max(scheduler.lookahead, plannedLatency) + 2 * scheduler.windowDelay});
}

} // namespace bt6::engine
