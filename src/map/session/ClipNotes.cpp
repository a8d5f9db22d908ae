/*
 * Turns the triggers of a plan into clip notes, lane by lane. A clip of one lane reads the
 * published plan, whose times include the stage delay; a clip of all lanes runs a detection pass
 * of its own over the kit map and goes back from each trigger to the start of its attack. Both
 * ways clear the request's notes first and build each note with `noteOf`.
 */
#include "map/session/ClipNotes.h"

#include "map/pass/DetectionPass.h"

namespace bt6::midi {
namespace {

ClipNote noteOf(const map::PlanTrigger& trigger, std::int64_t position, float tracking) noexcept
{
    constexpr float untrackedVelocity = 0.5f;
    // Positions before the start of the track are moved to 0.
    return {.samplePos = std::max<std::int64_t>(position, 0),
            .velocity = std::clamp(tracking * trigger.velocity + (1.0f - tracking) * untrackedVelocity, 0.0f, 1.0f),
            .articulationValue = trigger.openness,
            .lengthSamples = trigger.optionValue,
            .articulation = static_cast<std::uint8_t>(trigger.articulation)};
}

std::int64_t attackOf(const map::PlanTrigger& trigger, const map::HitMap& hits) noexcept
{
    // An added trigger has no detected hit behind it to ask. The others are looked up by their
    // source position, not by the position they are played at.
    const int onsetIndex = trigger.added ? map::noOnset : hits.onsetIndexAt(trigger.lane, trigger.sourcePosition);
    return onsetIndex == map::noOnset ? trigger.position : map::windowStartOf(trigger.position, onsetIndex, hits.factor);
}

} // namespace

void collectPublishedNotes(ClipRequest& request, const core::PerLane<float>& tracking, const map::TriggerPlan* plan)
{
    request.notes = {};
    if (plan == nullptr)
        return;
    for (int lane = 0; lane < core::laneCount; ++lane)
        for (const auto& trigger : plan->lanes[lane]) {
            // With a trigger time of 10000, a stage delay of 512 and an attack delay of 100 in
            // plan frames, the note lands on 9588.
            const auto attack = trigger.triggerTime() - plan->maxStageDelay + plan->toPlan(trigger.attackDelay());
            request.notes[lane].push_back(noteOf(trigger, attack, tracking[lane]));
        }
}

void collectMappedNotes(ClipRequest& request, const core::PerLane<float>& tracking, const map::MapStore& store,
                        const map::TriggerPlan* publishedPlan)
{
    if (!request.allLanes)
        return collectPublishedNotes(request, tracking, publishedPlan);

    // Without instruments no hit has to wait for its alignment, so every one gets a trigger.
    auto hits = store.kitMap;
    // The pass works on the copy, so the store's map stays as it is, and `attackOf` below reads
    // its onsets from that same copy.
    map::PassContext context;
    context.laneSettings = store.laneDetectSettings;
    const auto plan = map::runDetectionPass(hits, context).plan;

    request.notes = {};
    for (int lane = 0; lane < core::laneCount; ++lane) {
        for (const auto& trigger : plan.lanes[lane])
            request.notes[lane].push_back(noteOf(trigger, attackOf(trigger, hits), tracking[lane]));
        // Each trigger moves back by its own onset, which can change their order. Notes on the
        // same sample keep the order of the plan.
        std::ranges::stable_sort(request.notes[lane], {}, &ClipNote::samplePos);
    }
}

} // namespace bt6::midi
