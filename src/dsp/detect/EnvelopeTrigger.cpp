#include "dsp/detect/EnvelopeTrigger.h"

#include "dsp/math/Levels.h"

namespace bt6::dsp {

namespace {

constexpr int samplesPerListEntry = 64;
constexpr float leastLevel = 1e-6f;

/// The first sample that holds input: the downmix lags by one, so index 0 is the silence before it.
constexpr std::int64_t firstInputIndex = 1;
/// The bands hear the step from the silence before a reset into a ring that already sounds as a stroke, and place its
/// onset within this time of the first sample.
constexpr double openingSeconds = 0.002;

} // namespace

void EnvelopeTrigger::Measurement::add(float sample) noexcept
{
    peak = std::max(peak, std::abs(sample));
    sumOfSquares += static_cast<double>(sample) * sample;
    ++count;
}

float EnvelopeTrigger::Measurement::rms() const noexcept
{
    return count > 0 ? static_cast<float>(std::sqrt(sumOfSquares / count)) : 0.0f;
}

void EnvelopeTrigger::prepare(const EnvelopeTriggerSettings& newSettings, std::int64_t maxBlock)
{
    config = newSettings;
    timing = EnvelopeTriggerTiming(config);
    rule.prepare(config);
    stream.prepare(config.sampleRate, config.downsample ? analysisDecimation(config.sampleRate) : 1, maxBlock);

    // A capture is asked for when its hit finishes, and must still be whole then however long that takes.
    const int reach = timing.onsetReach() + 2 * TriggerBand::slotLength;
    input.prepare(reach + timing.measureLength);
    analysis.prepare((reach + timing.measureLength) / stream.factor() + captureLength);

    hits.reserve(maxBlock / samplesPerListEntry + 2);
    levels.reserve(maxBlock / samplesPerListEntry + 10);
    captures.reserve(maxBlock / samplesPerListEntry + 2);
    hops.reserve((maxBlock / stream.factor() + 2) / hopLength + 2);
    openingLength = std::llround(openingSeconds * config.sampleRate);
    reset();
}

void EnvelopeTrigger::reset() noexcept
{
    rule.reset();
    downmix = {};
    input.clear();
    stream.reset();
    analysis.clear();
    openHit.reset();
    settling = {};
    requests = {};
    openingEnd.reset();
}

void EnvelopeTrigger::setThreshold(float threshold) noexcept
{
    config.threshold = rule.threshold = threshold;
}

void EnvelopeTrigger::setRetriggerMs(float retriggerMs) noexcept
{
    config.retriggerMs = retriggerMs;
    timing = EnvelopeTriggerTiming(config);
}

EnvelopeTrigger::Result EnvelopeTrigger::process(std::span<const float> left, std::span<const float> right)
{
    hits.clear();
    levels.clear();
    hops.clear();
    captures.clear();

    // The two rates run in step, as they would with blocks of one sample.
    auto analysed = stream.process(left, right);
    for (std::size_t i = 0; i < left.size(); ++i) {
        pushInput(downmix.push(left[i], right[i]));
        for (; !analysed.empty() && stream.completedAt(analysis.newestIndex() + 1) <= now();
             analysed = analysed.subspan(1))
            pushAnalysis(analysed.front());
    }
    return {hits.view(), levels.view(), hops.view(), captures.view()};
}

void EnvelopeTrigger::pushInput(float sample) noexcept
{
    input.push(sample);
    // Until a hit that rose over the opening hit is known to have begun after it, the trigger goes on as it would
    // without it.
    rule.push(sample, now(), openHit && !openHit->overOpening);

    for (auto& level : settling)
        if (level) {
            level->add(sample);
            if (now() >= level->end)
                settleLevel(*std::exchange(level, std::nullopt));
        }

    // A hit that the trigger would have begun in the opening hit's aftermath goes first.
    if (openHit && openHit->overOpening && rule.fires(sample, now()))
        startHit(triggerOnset());
    else if (openHit)
        addToHit(sample, now());
    else if (timing.measureLength > 0 && rule.fires(sample, now()))
        startHit(triggerOnset());
    else if (timing.measureLength > 0 && rule.firesOverOpening(sample, now()))
        startHitOverOpening();
    if (openHit && now() >= openHit->level.end)
        finishHit();
}

std::int64_t EnvelopeTrigger::triggerOnset() const noexcept
{
    const auto announced = rule.announcedOnset(now());
    return announced ? *announced : onsetWithoutClick();
}

/// Playback that starts a few milliseconds before a stroke, inside the ring of an earlier one, reports that ring at
/// once; its hold and dead time must not swallow the stroke. Where the stroke began is known only once it has risen.
void EnvelopeTrigger::startHitOverOpening() noexcept
{
    startHit(triggerOnset());
    openHit->overOpening = true;
}

void EnvelopeTrigger::startHit(std::int64_t onset) noexcept
{
    openHit = OpenHit{.level = {.onset = onset, .end = now() + timing.measureLength - 1}, .triggerTime = now()};

    std::int64_t time = onset;
    for (const float sample : input.newest(now() + 1 - onset))
        addToHit(sample, time++);
}

/// A soft stroke of a low drum may pass the floor only with a later cycle of its tone, and the walk back from there
/// stops where the tone crosses zero. The drum's band, which bridges those crossings, shows where the stroke rose; the
/// walk from the foot of that rise finds its first sample.
std::int64_t EnvelopeTrigger::onsetWithoutClick() const noexcept
{
    const Walk walk = walkBackToOnset(now());
    if (walk.reachedSilence)
        return walk.onset;
    const auto rise = rule.riseAround(walk.onset, now());
    if (!rise || *rise >= walk.onset)
        return walk.onset;
    const Walk fromRise = walkBackToOnset(*rise);
    return fromRise.reachedLow ? fromRise.onset : *rise;
}

/// Back to where the signal falls to a fraction of its level at `from`, and on to silence if it gets there unbroken.
EnvelopeTrigger::Walk EnvelopeTrigger::walkBackToOnset(std::int64_t from) const noexcept
{
    constexpr int presentSamples = 3;
    constexpr float lowShare = 0.15f;
    constexpr float silentShare = 0.02f;

    const float present = peakAbs(input.endingAt(from, presentSamples));
    const std::int64_t earliest = std::max<std::int64_t>(from - timing.walkBackLimit, 0);
    std::optional<std::int64_t> endOfLow;
    for (std::int64_t time = from - 1; time >= earliest; --time) {
        const float level = peakAbs(input.endingAt(time, timing.walkStep));
        if (level <= silentShare * present)
            return {time + 1, true, true};
        const bool isLow = level <= lowShare * present;
        if (endOfLow && !isLow)
            break;
        if (!endOfLow && isLow)
            endOfLow = time + 1;
    }
    return endOfLow ? Walk{*endOfLow, true, false} : Walk{earliest, false, false};
}

/// A walk back over another drum's low ring stops where that ring crosses zero, before the stroke began. The band of
/// a drum without a low tone hears little of such a ring, and shows where the stroke rose out of it: from there the
/// stroke starts at its first sample that stands clear of the sound before.
std::int64_t EnvelopeTrigger::onsetInBandRise(std::int64_t onset, std::int64_t triggerTime) const noexcept
{
    constexpr float clearOfBefore = 1.5f;
    constexpr double beforeSeconds = 0.001;
    // The band's envelope reaches a stroke's level this soon after the trigger, however long the hit is measured.
    constexpr double riseSeconds = 0.002;
    // The band's envelope, smoothed over a quarter of a millisecond, leaves its foot up to this long after the
    // stroke's first sample.
    constexpr double footLagSeconds = 0.0004;
    // A stroke's own rise begins before its trigger, or at most this long after it.
    constexpr double riseAfterTriggerSeconds = 0.0003;
    // A stroke stands clear of the sound before this soon after the band's rise, or at its trigger; one that does so
    // only later lies hidden in that sound, where its first samples cannot be told.
    constexpr double clearWithinSeconds = 0.001;
    // A walk back that ran this long before the trigger ran over some other sound, which is another drum's where the
    // band stood under this share of its level at the hit.
    constexpr double overSeconds = 0.0015;
    constexpr float shareOver = 0.2f;

    if (config.preset().hasClickBand())
        return onset;
    const auto samples = [&](double seconds) {
        return static_cast<std::int64_t>(std::lround(seconds * config.sampleRate));
    };
    const std::int64_t end = std::min(now(), triggerTime + samples(riseSeconds));
    // A rise that begins well after the trigger is that of a louder stroke close behind this one.
    const std::int64_t rise = rule.bandRiseStart(triggerTime, end);
    const std::int64_t start = rise - samples(footLagSeconds);
    const bool riseAfter = rise > triggerTime + samples(riseAfterTriggerSeconds);
    // Over another drum's sound, the stroke starts at its first sample that stands clear of that sound: from the
    // band's rise where that sound set the trigger off before the rise, else in the millisecond before the trigger.
    const auto overSoundBefore = [&] {
        if (triggerTime - onset <= samples(overSeconds))
            return onset;
        const std::int64_t over = triggerTime - samples(beforeSeconds);
        const float bandOver = rule.bandPeak(over - 1, static_cast<int>(over - onset));
        const float bandHit = rule.bandPeak(end, static_cast<int>(end + 1 - over));
        if (bandOver > shareOver * bandHit)
            return onset;
        const std::int64_t from = riseAfter ? start : over;
        const std::int64_t until = riseAfter ? end : triggerTime;
        const float before = peakAbs(input.endingAt(from - 1, from - onset));
        std::int64_t time = from;
        for (const float sample : input.endingAt(until, until + 1 - from)) {
            if (std::abs(sample) > clearOfBefore * before)
                return time;
            ++time;
        }
        return onset;
    };
    if (riseAfter || onset >= start)
        return overSoundBefore();
    // The sound before is what precedes the walk's onset where that lies close before the rise: from there on the
    // stroke may have begun.
    const std::int64_t from = start - samples(beforeSeconds);
    const std::int64_t until = onset > from ? onset : start;
    const float before = peakAbs(input.endingAt(until - 1, until - from));
    std::int64_t time = start;
    for (const float sample : input.endingAt(end, end + 1 - start)) {
        if (std::abs(sample) > clearOfBefore * before) {
            const std::int64_t clear = std::min(time, triggerTime);
            return clear - start <= samples(clearWithinSeconds) ? clear : overSoundBefore();
        }
        ++time;
    }
    return onset;
}

void EnvelopeTrigger::addToHit(float sample, std::int64_t time) noexcept
{
    openHit->level.add(sample);
    if (time - openHit->level.onset < timing.earlyWindow)
        openHit->earlyPeak = openHit->level.peak;
}

void EnvelopeTrigger::finishHit() noexcept
{
    auto [level, triggerTime, earlyPeak, overOpening] = *std::exchange(openHit, std::nullopt);
    const auto announced = rule.announcedOnset(now());
    level.onset = announced.value_or(level.onset);
    // Triggered early on its rise out of the ring, the walk back to a stroke's onset may run on into the ring: from the
    // end of its measurement it stops at the stroke.
    if (overOpening && !announced)
        level.onset = std::max(level.onset, onsetWithoutClick());
    // A stroke that began before the opening hit was reported was heard in it: the opening hit's dead time and hold
    // go on as they would have.
    if (overOpening && level.onset < *openingEnd + timing.earlyWindow) {
        rule.closeOpening();
        return;
    }
    if (overOpening) {
        rule.endHitHeardLate(timing.retrigger, triggerTime, now());
    } else if (level.onset - firstInputIndex <= openingLength && !openingEnd) {
        rule.endOpeningHit(timing.retrigger, now());
        openingEnd = now();
    } else {
        rule.endHit(timing.retrigger);
    }
    // Which hit this is was told from where the walk back stopped, and its level and articulation are measured from
    // there as before; without a click, its sample is laid where the stroke rose out of the sound before.
    const std::int64_t laid = announced ? level.onset : onsetInBandRise(level.onset, triggerTime);

    const auto preset = config.preset();
    const float weighted = std::max(leastLevel, level.peak * preset.peakWeight + earlyPeak * preset.earlyWeight);
    const float reported = useRms ? std::max(leastLevel, level.rms()) : weighted;
    if (hits.add({laid, triggerTime, now(), reported, level.peak, earlyPeak, weighted, level.onset}) == nullptr)
        return;
    requestCapture({stream.indexAt(laid) + captureTail, weighted});

    const int levelWindow = useRms ? timing.rmsWindow : timing.refWindow;
    level.wantsRms = useRms;
    level.end = level.onset + levelWindow - 1;
    if (timing.measureLength >= levelWindow || now() >= level.end) {
        settleLevel(level);
        return;
    }
    const auto free = std::ranges::find_if(settling, [](const auto& slot) { return !slot; });
    (free != settling.end() ? *free : settling.front()) = level;
}

void EnvelopeTrigger::settleLevel(Measurement level) noexcept
{
    rule.hear(level.onset, level.peak, now());
    levels.add({level.onset, level.wantsRms ? level.rms() : level.peak, now()});
}

void EnvelopeTrigger::requestCapture(CaptureRequest request) noexcept
{
    // A free slot comes before any index, so the oldest request gives way only when there is none.
    const auto age = [](const auto& slot) { return slot ? std::optional(slot->lastIndex) : std::nullopt; };
    *std::ranges::min_element(requests, {}, age) = request;
}

void EnvelopeTrigger::pushAnalysis(float sample) noexcept
{
    analysis.push(sample);
    const std::int64_t index = analysis.newestIndex();
    if ((index + 1) % hopLength == 0)
        if (HopRecord* hop = hops.add({.index = index / hopLength, .position = stream.countAfter(index)}))
            hop->measureLevels(analysis.newest(hopLength));

    for (auto& request : requests)
        if (request && request->lastIndex <= index)
            capture(*std::exchange(request, std::nullopt));
}

void EnvelopeTrigger::capture(const CaptureRequest& request) noexcept
{
    captures.add({.position = stream.countAfter(request.lastIndex),
                  .level = request.level,
                  .accepted = true,
                  .window = analysis.endingAt(request.lastIndex, captureLength),
                  .onsetIndex = captureLength - 1 - captureTail,
                  .dueIndex = request.lastIndex});
}

} // namespace bt6::dsp
