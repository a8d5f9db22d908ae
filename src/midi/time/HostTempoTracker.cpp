/*
 * Compares each playing block with the span in `current`. A block that continues the span extends
 * it, and one that repeats its start is only counted; any other ends the span, either as steady
 * tempo or with a ramp from the previous block, and opens a new one. The ramp checks read
 * `previousBlock` and `bpmSlope`, so `remember` may replace these only after the checks are done.
 * Spans travel through the ring to the message thread, where `drain` takes them out.
 */
#include "midi/time/HostTempoTracker.h"

#include "midi/time/Meter.h"

namespace bt6::midi {
namespace {

constexpr double pushIntervalSeconds = 0.25;
constexpr int mostRepeats = 5;
constexpr int largestGapBlocks = 3;
constexpr double smallestTurnSamples = 0.05;

bool isUsable(const HostBlock& block)
{
    const bool isPreRoll = block.timeInSamples <= 0 && block.ppqPosition < 0.0;
    return isValidSampleRate(block.sampleRate) && std::isfinite(block.ppqPosition) && isValidTempo(block.bpm) &&
           block.numSamples > 0 && !isPreRoll;
}

HostBlockSpan spanOf(const HostBlock& block)
{
    // `endSample` is only where the block is expected to end. `lastBlockStart` stays at the
    // block's own start, because nothing later is confirmed until another block arrives.
    HostBlockSpan span{.sampleRate = block.sampleRate,
                       .startSample = block.timeInSamples,
                       .endSample = block.timeInSamples + block.numSamples,
                       .startPpq = block.ppqPosition,
                       .bpm = block.bpm,
                       .lastBlockStart = block.timeInSamples};
    if (isValidMeter(block.numerator, block.denominator)) {
        span.numerator = block.numerator;
        span.denominator = block.denominator;
        if (std::isfinite(block.ppqOfLastBarStart))
            span.barStartPpq = block.ppqOfLastBarStart;
    }
    return span;
}

bool barPhaseAgrees(const HostBlockSpan& span, const HostBlockSpan& block)
{
    // A bar start on one side only counts as a disagreement, so a span never mixes blocks with and
    // without one.
    if (std::isnan(span.barStartPpq) || std::isnan(block.barStartPpq))
        return std::isnan(span.barStartPpq) == std::isnan(block.barStartPpq);
    return MeterEntry{span.barStartPpq, span.numerator, span.denominator}.isDownbeat(block.barStartPpq);
}

/// By how many samples the block's musical position lies off the span's line.
double deviationSamples(const HostBlockSpan& span, const HostBlockSpan& block)
{
    return samplesIn(std::abs(block.startPpq - span.ppqAt(block.startSample)), span.bpm, span.sampleRate);
}

} // namespace

void HostTempoTracker::onBlock(const HostBlock& reported) noexcept
{
    if (!isUsable(reported))
        return;

    const auto block = spanOf(reported);
    if (!hasCurrent)
        return open(block);
    if (block.startSample == current.endSample && matchesCurrent(block))
        return extend(block);
    if (block.startSample == current.startSample && matchesCurrent(block))
        return noteRepeat(block);

    // A tempo that steps exactly at the block's start leaves its position on the old line, and the
    // span ends as steady. A position off that line means that the tempo moved on the way, which
    // calls for a ramp. The turn check catches the ramps that come back close to the line.
    if (couldBeRamp(block) && (!isOnTimeline(block) || turnedSincePrevious(block)))
        endWithRamp(block);
    else
        endCurrentAt(block);
    // Must come last: it overwrites `current`, `previousBlock` and the slope that the calls above
    // work from.
    open(block);
}

bool HostTempoTracker::matchesCurrent(const HostBlockSpan& block) const noexcept
{
    return block.numerator == current.numerator && block.denominator == current.denominator &&
           isSameTempo(current.bpm, block.bpm) && isOnCurrentLine(block) && barPhaseAgrees(current, block);
}

bool HostTempoTracker::isOnCurrentLine(const HostBlockSpan& block) const noexcept
{
    return block.sampleRate == current.sampleRate && deviationSamples(current, block) <= 1.0;
}

bool HostTempoTracker::isOnTimeline(const HostBlockSpan& block) const noexcept
{
    const auto gap = block.startSample - current.endSample;
    // Blocks of 512 samples may leave a gap of up to 1536. A negative gap is a jump back.
    return gap >= 0 && gap <= largestGapBlocks * block.length() && isOnCurrentLine(block);
}

/// The transport ran on from the previous block, without a jump.
bool HostTempoTracker::followsPrevious(const HostBlockSpan& block) const noexcept
{
    const auto advance = block.startSample - previousBlock.startSample;
    return previousBlock.sampleRate == block.sampleRate && advance > 0 &&
           ((advance == expectedAdvance && repeatCount < mostRepeats) || advance == lastBlockLength);
}

/// The musical advance fits a tempo between the two blocks', or one that went on at the earlier slope.
bool HostTempoTracker::couldBeRamp(const HostBlockSpan& block) const noexcept
{
    if (!followsPrevious(block))
        return false;

    const auto samples = static_cast<double>(block.startSample - previousBlock.startSample);
    const double quarters = block.startPpq - previousBlock.startPpq;
    const auto liesBetween = [&](double oneBpm, double otherBpm) {
        // One sample of slack either way allows for rounded positions. From 120 to 124 BPM over
        // 480 samples at 48 kHz, an advance of 0.0203 quarters lies within the bounds of 0.01996
        // and 0.02071.
        return quarters >= quartersIn(samples - 1.0, std::min(oneBpm, otherBpm), block.sampleRate) &&
               quarters <= quartersIn(samples + 1.0, std::max(oneBpm, otherBpm), block.sampleRate);
    };

    const double from = previousBlock.bpm, onSlope = from + samples * bpmSlope;
    return isValidTempo(tempoOf(quarters, samples, block.sampleRate)) &&
           (liesBetween(from, block.bpm) ||
            (isValidTempo(onSlope) && liesBetween((from + block.bpm) / 2.0, (from + onSlope) / 2.0)));
}

/// The tempo went one way and came back further, which can leave the position almost on the old line.
bool HostTempoTracker::turnedSincePrevious(const HostBlockSpan& block) const noexcept
{
    if (deviationSamples(previousBlock, block) <= smallestTurnSamples)
        return false;
    const auto profile = rampProfile(rampUpTo(block));
    // The product is negative when the turn and the new tempo lie on opposite sides of the old
    // one, as with 120, then 121, then 118 BPM.
    return profile.slopeFit && (block.bpm - previousBlock.bpm) * (profile.breakBpm - previousBlock.bpm) < 0.0;
}

HostBlockSpan HostTempoTracker::rampUpTo(const HostBlockSpan& block) const noexcept
{
    auto ramp = previousBlock;
    ramp.endSample = ramp.lastBlockStart = block.startSample;
    // The average is worked out from the two positions, not from the tempos, so the ramp ends
    // exactly where the new block begins.
    ramp.bpm = tempoOf(block.startPpq - ramp.startPpq, static_cast<double>(ramp.length()), ramp.sampleRate);
    ramp.isRamp = true;
    ramp.rampStartBpm = previousBlock.bpm;
    ramp.rampEndBpm = block.bpm;
    ramp.rampSlope = bpmSlope;
    return ramp;
}

void HostTempoTracker::extend(const HostBlockSpan& block) noexcept
{
    current.endSample = block.endSample;
    current.lastBlockStart = block.startSample;

    // The second block of a span is handed over at once, and later ones after a quarter of a
    // second, which is 12000 samples at 48 kHz.
    const bool neverPushed = lastPushedBlockStart <= current.startSample;
    const bool overdue =
        static_cast<double>(current.endSample - lastPushedEnd) >= current.sampleRate * pushIntervalSeconds;
    // The marks move only when the push succeeds, so a full ring leads to another try at the next
    // block.
    if ((neverPushed || overdue) && push(current)) {
        lastPushedEnd = current.endSample;
        lastPushedBlockStart = current.lastBlockStart;
    }
    remember(block);
}

/// Some hosts split a buffer into blocks that all report the buffer's position.
void HostTempoTracker::noteRepeat(const HostBlockSpan& block) noexcept
{
    // `remember` is not called here, so the slope and the first block at this position stay
    // available for the next ramp check.
    if (repeatCount < mostRepeats) {
        expectedAdvance += block.length();
        ++repeatCount;
    }
    lastBlockLength = block.length();
}

void HostTempoTracker::endCurrentAt(const HostBlockSpan& block) noexcept
{
    if (isOnTimeline(block))
        current.endSample = current.lastBlockStart = block.startSample;

    const bool hasNews = lastPushedEnd < current.endSample || lastPushedBlockStart < current.lastBlockStart;
    // A span that never got past its first block has confirmed no samples and is not sent.
    if (current.startSample < current.lastBlockStart && hasNews)
        push(current);
}

void HostTempoTracker::endWithRamp(const HostBlockSpan& block) noexcept
{
    if (current.startSample < previousBlock.startSample && lastPushedBlockStart < current.lastBlockStart) {
        // The steady part stops at the previous block, because the ramp pushed next starts there.
        current.endSample = current.lastBlockStart = previousBlock.startSample;
        push(current);
    }
    push(rampUpTo(block));
}

void HostTempoTracker::open(const HostBlockSpan& block) noexcept
{
    current = block;
    hasCurrent = true;
    lastPushedEnd = lastPushedBlockStart = block.startSample;
    remember(block);
}

void HostTempoTracker::remember(const HostBlockSpan& block) noexcept
{
    const auto advance = static_cast<double>(block.startSample - previousBlock.startSample);
    // The slope needs the old `previousBlock` and `expectedAdvance`, so it comes before both are
    // replaced. `followsPrevious` also demands a positive advance, which rules out a division by
    // zero.
    bpmSlope = followsPrevious(block) ? (block.bpm - previousBlock.bpm) / advance : kUnknown;
    previousBlock = block;
    expectedAdvance = lastBlockLength = block.length();
    repeatCount = 1;
}

bool HostTempoTracker::push(const HostBlockSpan& span) noexcept
{
    if (ring.push(span))
        return true;
    ++dropped;
    return false;
}

} // namespace bt6::midi
