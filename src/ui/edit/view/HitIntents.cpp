/*
 * Wires the callbacks of the detail lane and the hit bar to the model, so that both controls share
 * one path for adding, removing and stepping. Simple edits go straight to the model; stepping,
 * nudging and adding at the playhead pass through methods here, which also move the view, sound
 * the hit or choose when it is added. A preview reads the model's selected hit, so the selection
 * has to be set before it is asked for.
 */
#include "ui/edit/view/HitIntents.h"

namespace bt6::ui::edit {
namespace {

constexpr double shortestPreviewGapMs = 140.0;

/// A hit that is added while playing waits for the audio that its velocity is estimated from.
constexpr double addDelayMs = 1000.0;

// Needs a non-empty list sorted by position. With hits at 100, 200 and 300, going from 200 gives
// 100 backwards and 300 forwards, and going forwards from 300 wraps to 100. Hits that share the
// starting position are passed over.
const logic::LaneHit& neighbourOf(std::span<const logic::LaneHit> hits, std::int64_t position, int direction)
{
    if (direction < 0) {
        const auto atOrAfter = std::ranges::lower_bound(hits, position, {}, &logic::LaneHit::position);
        return atOrAfter == hits.begin() ? hits.back() : *std::prev(atOrAfter);
    }
    const auto after = std::ranges::upper_bound(hits, position, {}, &logic::LaneHit::position);
    return after == hits.end() ? hits.front() : *after;
}

} // namespace

// The callbacks hold this object's address, so it must stay in place for as long as the lane and
// the bar can call them.
HitIntents::HitIntents(const ViewContext& viewContext, DetailLane& detailLane, HitBar& hitBar, TimelineNavigator& timeline)
    : context(viewContext), lane(detailLane), navigator(timeline)
{
    auto& model = context.model;
    lane.onSelectHit = [this](HitKey key) { select(key); };
    lane.onClearSelection = [this] { select(std::nullopt); };
    lane.onToggleHit = [&model](HitKey key) { model.toggleSelection(key); };
    lane.onSelectHits = [&model](const std::vector<HitKey>& keys) { model.addToSelection(keys); };
    lane.onMoveHit = [&model](HitKey key, std::int64_t delta, std::optional<float> velocity) { model.dragHit(key, delta, velocity); };
    lane.onNudgeHit = std::bind_front(&HitIntents::nudge, this);
    lane.onAddHit = [&model](std::int64_t position) { model.addHit(position); };

    hitBar.onAdd = lane.onAddAtPlayhead = [this] { addHitAtPlayhead(); };
    hitBar.onRemove = lane.onRemoveHit = [&model] { model.removeSelectedHits(); };
    hitBar.onStep = lane.onStepSelection = [this](int direction) { stepSelectedHit(direction); };
    hitBar.onReset = [&model] { model.resetHitEdits(); };
    hitBar.onAlignmentChosen = [&model](bool toTransient) {
        model.setEngineValue(EngineField::AlignMode, toTransient ? 1.0f : 0.0f);
    };
}

void HitIntents::stepSelectedHit(int direction)
{
    // Runs before the selection is read, so that the step starts from whatever this callback
    // leaves selected.
    juce::NullCheckedInvocation::invoke(beforeStep);

    auto& model = context.model;
    const auto* selected = model.selectedHit();
    // With nothing selected the search starts below all positions: a step forwards finds the first
    // hit, and a step backwards wraps to the last.
    const auto from = selected != nullptr ? selected->position : std::numeric_limits<std::int64_t>::min();
    const auto& hits = model.laneHits(model.currentLane());
    if (hits.empty())
        return;

    const auto next = neighbourOf(hits, from, direction);
    select(next.key);
    // A hit that starts before the timeline is still selected, but there is no place to scroll to,
    // and it isn't previewed.
    if (next.position < 0)
        return;
    navigator.goTo(next.position);
    previewSelectedHit();
    if (lane.isShowing())
        lane.grabKeyboardFocus();
}

void HitIntents::select(std::optional<HitKey> key)
{
    context.model.setSelection(key);
    context.model.notifyChanged();
}

void HitIntents::nudge(HitKey key, std::int64_t deltaSamples, float velocityDelta, std::uint32_t gesture)
{
    context.model.nudgeHit(key, deltaSamples, velocityDelta, gesture);
    // The selection is read back because the nudge may leave the hit under another key, which the
    // lane's logic needs to go on following it.
    if (const auto moved = context.model.selection())
        lane.logic.followNudgedHit(key, *moved);
    previewSelectedHit();
}

void HitIntents::addHitAtPlayhead()
{
    auto& model = context.model;
    const bool playing = context.backend().isPlaying();
    // During playback the hit belongs where the user hears the sound, not where the navigator's
    // playhead stands.
    const auto position = playing ? context.backend().audiblePlayhead() : navigator.playheadSamples();
    if (context.isLive() || position < 0 || position >= model.timelineSamples())
        return;

    // Queued at a clock time of 5000 ms, the hit is due at 6000 ms.
    if (playing)
        model.queueHit(position, context.clock.nowMillis() + addDelayMs);
    else
        model.addHit(position);
}

void HitIntents::previewSelectedHit()
{
    auto* const audition = context.hooks.audition;
    const double nowMs = context.clock.nowMillis();
    const auto* hit = context.model.selectedHit();
    // After a preview at 1000 ms, a request at 1100 ms is dropped and one at 1140 ms passes. The
    // time is stored only when a hit was handed to the audition, so a failed lookup doesn't hold
    // back the next request.
    if (hit == nullptr || audition == nullptr || !audition->previewHitsEnabled() ||
        (lastPreviewMs && nowMs - *lastPreviewMs < shortestPreviewGapMs))
        return;

    const auto facts = context.backend().hitAuditionFacts(hit->key, hit->position - hit->windowShift);
    if (facts.found && facts.sampleIndex > 0) {
        audition->auditionHit(facts);
        lastPreviewMs = nowMs;
    }
}

} // namespace bt6::ui::edit
