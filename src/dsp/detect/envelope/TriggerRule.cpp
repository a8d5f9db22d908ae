#include "dsp/detect/envelope/TriggerRule.h"

#include "dsp/math/Decibels.h"

namespace bt6::dsp {

namespace {

// As multiples of the last hit's dying peak.
constexpr float riseOverLastHit = 1.3f;
constexpr float riseThroughDeadTime = 4.0f;

// As a multiple of what a decaying ring would reach by now: 6 dB, which a noisy tail's wobble does not span.
constexpr float riseOverRing = 2.0f;

// As multiples of the band's earlier envelope.
constexpr float riseAfterClick = 1.5f;
constexpr float riseWithoutClick = 12.0f;

// As multiples of the floor in effect.
constexpr float levelAfterFaintClick = 2.0f;
constexpr float bandLevelUnderLoudSample = 0.5f;

// As a share of the band's envelope at the trigger.
constexpr float toneShareAtCrossing = 0.5f;

} // namespace

void TriggerRule::prepare(const EnvelopeTriggerSettings& settings)
{
    const double rate = settings.sampleRate;
    preset = settings.preset();
    timing = EnvelopeTriggerTiming(settings);
    threshold = settings.threshold;
    armsBelowThreshold = settings.armWithoutThreshold;
    floorRatio = static_cast<float>(dbToGain<double>(preset.floorDb));
    fastDecay = static_cast<float>(decayPerSample(preset.decayMs, rate));
    slowDecay = static_cast<float>(decayPerSample(preset.secondDecayMs, rate));
    for (LaneLevel* level : {&lane.body, &lane.click, &lane.sample})
        level->prepare(settings.sampleRate);

    const int past =
        std::max({timing.exclude + timing.lookback, timing.exclude + 2 * timing.refWindow, timing.onsetReach()});
    remembered = past;
    // A finished hit looks back over its whole measurement for the rise of the drum's own band.
    body.prepare(rate, preset.highPassHz, preset.lowPassHz, settings.releaseMode, past + timing.measureLength);
    if (preset.hasClickBand())
        click.prepare(rate, preset.highPass2Hz, preset.lowPass2Hz, settings.releaseMode, past);
    reset();
}

void TriggerRule::reset() noexcept
{
    body.reset();
    click.reset();
    arm = {};
    aftermath = {};
    opening = {};
    for (LaneLevel* level : {&lane.body, &lane.click, &lane.sample})
        level->reset();
    floors = {threshold, threshold, threshold};
}

void TriggerRule::push(float sample, std::int64_t time, bool inHit) noexcept
{
    floors = {floorOf(threshold, lane.body.at(time)), floorOf(threshold, lane.click.at(time)),
              floorOf(threshold, lane.sample.at(time))};
    const bool hitSounds = inHit || aftermath.holdLeft > 0;
    const bool floorsStand = inHit || aftermath.floorStillLeft > 0;
    body.push(sample, time, !floorsStand);
    if (preset.hasClickBand()) {
        click.push(sample, time, !floorsStand);
        updateArm(time);
    }
    updateAftermath(hitSounds);
}

bool TriggerRule::fires(float sample, std::int64_t time) const noexcept
{
    const float level = std::max(body.magnitude(), body.envelope());
    const float lastHit = std::max(aftermath.fastPeak, aftermath.slowPeak);
    // A stroke far louder than the one that began the dead time is a hit of its own: a flam's main stroke follows
    // its grace note by less than the retrigger time.
    const bool mayTrigger = aftermath.deadTimeLeft == 0 || level >= riseThroughDeadTime * lastHit;
    return mayTrigger && risesOver(sample, time, level, lastHit, 0.0f);
}

bool TriggerRule::firesOverOpening(float sample, std::int64_t time) const noexcept
{
    if (!opening.open)
        return false;
    // As a flam's main stroke rises through its grace note's dead time. Over the ring heard since the opening hit, not
    // over the step into it from the silence before the reset.
    const float level = std::max(body.magnitude(), body.envelope());
    const std::int64_t heardUntil = time - timing.exclude;
    const int heard = static_cast<int>(std::min<std::int64_t>(heardUntil - opening.end, remembered));
    const float heardBefore = heard > 0 ? body.peakBefore(heardUntil, heard) : 0.0f;
    return level >= riseThroughDeadTime * std::max(opening.fastPeak, opening.slowPeak) &&
           risesOver(sample, time, level, std::max(opening.fastPeak, opening.slowPeak), heardBefore);
}

/// The tests of a hit's level and rise, past the dead time. The rise must also pass `bodyBefore`, the drum band's
/// level over the ring that the stroke rises from.
bool TriggerRule::risesOver(float sample, std::int64_t time, float level, float lastHit,
                            float bodyBefore) const noexcept
{
    if (!isLoudEnough(sample, level) || level < std::max(riseOverLastHit * lastHit, floorRatio * body.floor()))
        return false;
    if (followsLane(threshold) && level < riseOverRing * ringAt(time))
        return false;

    if (!preset.hasClickBand())
        return body.envelope() >
               preset.riseRatio * std::max(body.peakBefore(time - timing.exclude, timing.lookback), bodyBefore);
    // The step from the silence before the reset into a ring clicks: that click announced the opening hit.
    if (isAnnounced(time) && (bodyBefore == 0.0f || arm.time > opening.end))
        return body.envelope() >=
               riseAfterClick * std::max(arm.referenceLevel, beforeReset(arm.time, timing.refWindow, opening.bodyLevel));
    return body.envelope() >=
           riseWithoutClick * std::max(body.peakBefore(time - timing.refWindow, timing.refWindow), bodyBefore);
}

/// `before` where the window of `length` samples that ends at `end` reaches back before the reset, else 0.
float TriggerRule::beforeReset(std::int64_t end, int length, float before) const noexcept
{
    return end - length < 0 ? before : 0.0f;
}

void TriggerRule::hear(std::int64_t onset, float peak, std::int64_t time) noexcept
{
    const int heard = static_cast<int>(std::clamp<std::int64_t>(time - onset + 1, 1, remembered));
    lane.sample.hear(onset, peak);
    if (!preset.hasClickBand()) {
        // Without a click band the raw sample passes on its own, so the band must keep to the same level: one keyed
        // on the band alone lies lower, and the bleed of other drums that reaches into a hat's or snare's band
        // passes it.
        lane.body.hear(onset, peak);
        return;
    }
    lane.body.hear(onset, body.peakBefore(time, heard));
    lane.click.hear(onset, click.peakBefore(time, heard));
}

void TriggerRule::endHit(int deadTime) noexcept
{
    aftermath.deadTimeLeft = deadTime;
    aftermath.holdLeft = timing.hold;
    aftermath.floorStillLeft = timing.floorStill;
    opening.open = false;
}

void TriggerRule::endOpeningHit(int deadTime, std::int64_t time) noexcept
{
    endHit(deadTime);
    const int heard = static_cast<int>(std::clamp<std::int64_t>(time + 1, 1, remembered));
    opening = {true, time, aftermath.fastPeak, aftermath.slowPeak, body.peakBefore(time, heard)};
}

void TriggerRule::endHitHeardLate(int deadTime, std::int64_t triggerTime, std::int64_t time) noexcept
{
    endHit(deadTime);
    const int heard = static_cast<int>(std::clamp<std::int64_t>(time - triggerTime + 1, 1, remembered));
    aftermath.fastPeak = std::max(aftermath.fastPeak, body.peakBefore(time, heard));
    aftermath.slowPeak = std::max(aftermath.slowPeak, aftermath.fastPeak * preset.peakFraction);
}

std::optional<std::int64_t> TriggerRule::announcedOnset(std::int64_t time) const noexcept
{
    if (!isAnnounced(time))
        return std::nullopt;
    return body.startOfRise(time, timing.armValid, timing.backOff);
}

std::optional<std::int64_t> TriggerRule::riseAround(std::int64_t position, std::int64_t time) const noexcept
{
    // Only the drums with a click band hear their level in the low tone of their body, whose crossings of zero last
    // long enough for the walk to stop there; a snare's or cymbal's band is noise that no such crossing interrupts.
    if (!preset.hasClickBand())
        return std::nullopt;
    // Over the quiet before a stroke, or a softer sound that comes before its attack, the band lies far under its
    // level at the trigger; where the stroke's own tone crosses zero it hardly falls.
    const bool toneGoesOn =
        body.peakBefore(position - 1, TriggerBand::slotLength) >= toneShareAtCrossing * body.envelope();
    if (!toneGoesOn)
        return std::nullopt;
    return body.footBefore(position, time, timing.armValid, time - timing.armValid - timing.backOff);
}

std::int64_t TriggerRule::bandRiseStart(std::int64_t trigger, std::int64_t end) const noexcept
{
    return body.startOfRise(end, static_cast<int>(end - trigger) + TriggerBand::slotLength, timing.backOff);
}

void TriggerRule::updateArm(std::int64_t time) noexcept
{
    const float level = click.envelope();
    const bool isAbove = level > floors.click;
    const bool clicks =
        (isAbove || armsBelowThreshold) && level > floorRatio * click.floor() && risesSuddenly(click, time);

    if (clicks && !arm.active)
        arm = {time, !isAbove, body.peakBefore(time, timing.refWindow)};
    else if (clicks && isAbove)
        arm.belowThreshold = false;
    arm.active = clicks;
}

void TriggerRule::updateAftermath(bool followsPeaks) noexcept
{
    auto& [fastPeak, slowPeak, holdLeft, deadTimeLeft, floorStillLeft] = aftermath;
    fastPeak = flushDenormal(fastPeak * fastDecay);
    slowPeak = flushDenormal(slowPeak * slowDecay);
    if (followsPeaks && body.magnitude() > fastPeak) {
        fastPeak = body.magnitude();
        slowPeak = std::max(slowPeak, fastPeak * preset.peakFraction);
    }
    holdLeft = std::max(holdLeft - 1, 0);
    deadTimeLeft = std::max(deadTimeLeft - 1, 0);
    floorStillLeft = std::max(floorStillLeft - 1, 0);

    opening.fastPeak = flushDenormal(opening.fastPeak * fastDecay);
    opening.slowPeak = flushDenormal(opening.slowPeak * slowDecay);
    opening.open = opening.open && (holdLeft > 0 || deadTimeLeft > 0);
}

/// The envelope's peak over each of the two windows that end `exclude` samples ago gives the ring's decay, and that
/// decay goes on for one more window. A level that holds or swells is no ring, and sets no bound.
float TriggerRule::ringAt(std::int64_t time) const noexcept
{
    const std::int64_t end = time - timing.exclude;
    const float earlier = body.peakBefore(end - timing.refWindow, timing.refWindow);
    const float later = body.peakBefore(end, timing.refWindow);
    return later < earlier ? later * (later / earlier) : 0.0f;
}

bool TriggerRule::isAnnounced(std::int64_t time) const noexcept
{
    return time - arm.time <= timing.armValid &&
           (!arm.belowThreshold || body.envelope() >= levelAfterFaintClick * floors.body);
}

bool TriggerRule::isLoudEnough(float sample, float level) const noexcept
{
    const bool sampleCounts =
        !preset.hasClickBand() || (armsBelowThreshold && level > bandLevelUnderLoudSample * floors.body);
    return level > floors.body || (sampleCounts && std::abs(sample) > floors.sample);
}

bool TriggerRule::risesSuddenly(const TriggerBand& band, std::int64_t time) const noexcept
{
    return band.envelope() > preset.riseRatio * band.peakBefore(time - timing.exclude, timing.lookback);
}

} // namespace bt6::dsp
