/*
 * Keeps the backend's audition target on what is being edited and turns the hit it reports into a
 * flash on the map. `flashNow` is both the time that the flash is drawn for and the time of the
 * last poll, so `poll` writes it last.
 */
#include "ui/edit/rail/HitPulse.h"

namespace bt6::ui::edit {
namespace {

constexpr double longestPollGapSeconds = 0.2;

} // namespace

EditTarget EditTarget::of(const ViewContext& context)
{
    const auto& model = context.model;
    auto& backend = context.backend();
    const int lane = model.currentLane(), slot = model.selectedSlot();
    return {model.mode(), lane, slot, model.selectedLayer(), backend.selectedArticulation(lane), backend.slotInstrument(lane, slot)};
}

void HitPulse::poll(double seconds)
{
    const auto target = EditTarget::of(context);
    const double sinceLastPoll = seconds - map.flashNow;
    // A changed target, a hidden map, a clock that ran back or a gap above 0.2 seconds drops the
    // old flash before anything new is read.
    if (watched && (!map.isVisible() || watched != target || sinceLastPoll < 0.0 || sinceLastPoll > longestPollGapSeconds))
        clear();
    if (!map.isVisible())
        return;

    watched = target;
    context.backend().setAuditionTarget(target.lane, target.slot);
    if (const auto played = context.backend().auditionState(); played.valid)
        flashIfNewer(played, seconds);

    // The level at the last poll counts too, so a flash that has just faded gets one more repaint
    // to erase it.
    if (flashLevel(map.flash, map.flashNow) > 0.0f || flashLevel(map.flash, seconds) > 0.0f)
        map.repaint();
    map.flashNow = seconds;
}

void HitPulse::clear()
{
    watched.reset();
    context.backend().setAuditionTarget(-1, -1);
    map.clearFlash();
}

void HitPulse::flashIfNewer(const AuditionState& played, double seconds)
{
    const auto layer = played.sampleIndex;
    const double startSeconds = seconds - played.secondsAgo;
    if (!(played.secondsAgo < Flash::lengthSeconds) || (map.flash.active && startSeconds < map.flash.startSeconds) ||
        !map.velocityCurve.clampToLayerBand(played.level, layer, map.flashMargin()))
        return;

    // The right side is evaluated first, so the level comes from the flash being replaced.
    map.flash = {startSeconds, flashLevel(map.flash, startSeconds), true};
    map.flashVelocity = std::clamp(played.level, 0.0f, 1.0f);
    map.flashGroup = layer;
}

} // namespace bt6::ui::edit
