/*
 * Keeps the tom split parameters and the retained note map in step with the ranges fitted to the
 * song's tom pitches. Each poll compares a signature of the map with the one last fitted and
 * refits only on a difference; invalidate clears that signature to force the next one. A fit that
 * would barely move the splits changes nothing.
 */
#include "processor/toms/TomSplitFitter.h"

#include "core/log/Log.h"

namespace bt6 {

namespace {

constexpr float leastMoveHz = 0.5f;
constexpr std::uint16_t splitsFittedTrace = 0x0824, fitSwitchedOffTrace = 0x0825;

} // namespace

void TomSplitFitter::poll()
{
    // The exchange stores the new state first, so this holds only on the step from off to on.
    if (!std::exchange(wasOn, isOn()) && wasOn)
        invalidate(TomFitReason::SwitchedOn);
    if (!mayFit() || context.engine.hostPlaying())
        return;

    const auto& store = context.map.store;
    const MapSignature now{store.liveGeneration, context.map.plans.planGeneration(), store.kitMode, store.referencePitch};
    // The signature is stored before fitting, so a map that gives no valid fit is not tried again
    // every tick. A change during playback returns earlier and is picked up once the host stops.
    if (std::exchange(fittedTo, now) != now)
        refit(std::exchange(pendingReason, TomFitReason::MapChanged));
}

void TomSplitFitter::invalidate(TomFitReason reason) noexcept
{
    fittedTo.reset();
    pendingReason = reason;
    // Keeps the next poll from seeing a switch-on and replacing this reason.
    wasOn = isOn();
}

void TomSplitFitter::yieldToUser(const std::array<float, 3>& splitsHz)
{
    if (!context.map.store.prepared || !isOn())
        return;
    params::setBoolIfChanged(context.parameters, "toms.art.fit", false);
    // Lets a switch back on before the next poll still count as one.
    wasOn = false;
    log::trace(fitSwitchedOffTrace, {splitsHz[0], splitsHz[1], splitsHz[2]});
}

bool TomSplitFitter::mayFit() const noexcept
{
    return context.map.store.prepared && isOn() && context.inputMode() != params::InputMode::Live;
}

TomSong TomSplitFitter::tomRangesForEditor() const
{
    TomSong song{.mapActive = context.map.store.prepared, .fitOn = isOn(), .liveMode = context.inputMode() == params::InputMode::Live};
    if (!song.mapActive || song.liveMode)
        return song;

    song.hits = context.map.tomPitchPoints();
    std::vector<float> pitches(song.hits.size());
    std::ranges::transform(song.hits, pitches.begin(), &map::TomPitchPoint::pitchHz);
    song.fit = fitTomRanges(pitches);
    return song;
}

bool TomSplitFitter::refit(TomFitReason reason)
{
    const auto fit = tomRangesForEditor().fit;
    auto& splits = context.retainedState.noteMap.map.tomSplits;
    const auto isClose = [](float a, float b) { return std::abs(a - b) <= leastMoveHz; };
    if (!fit.valid || std::ranges::equal(fit.splitsHz, splits, isClose))
        return false;

    for (std::size_t i = 0; i < splits.size(); ++i) {
        const auto id = "toms.split" + std::to_string(i + 1);
        params::setValueNotifying(context.parameters, id, fit.splitsHz[i]);
        // Reads back what the parameter took, so that the note map agrees with it within its own
        // limits.
        splits[i] = std::clamp(params::valueOr(context.parameters, id, fit.splitsHz[i]), midi::NoteMap::lowestTomSplitHz,
                               midi::NoteMap::highestTomSplitHz);
    }
    if (onSplitsChanged)
        onSplitsChanged();
    log::trace(splitsFittedTrace, {fit.clusterCount, reason, splits[0], splits[1], splits[2], fit.valueCount});
    return true;
}

} // namespace bt6
