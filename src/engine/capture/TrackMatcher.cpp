#include "engine/capture/TrackMatcher.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace bt6::engine {
namespace {

/// A block this many level codes louder than the one before it holds a new stroke.
constexpr int strokeRiseCodes = 6;

/// 0 where the plan has none.
std::uint32_t expectedFingerprint(const map::TriggerPlan& plan, std::int64_t position) noexcept
{
    const auto analysed = [position](const core::RangeSet& ranges) { return ranges.contains(position); };
    if (position < plan.fingerprintOrigin || plan.fingerprintBlockSize <= 0 ||
        std::ranges::none_of(plan.analysedRanges, analysed))
        return 0;
    const auto block = static_cast<std::size_t>((position - plan.fingerprintOrigin) / plan.fingerprintBlockSize);
    return block < plan.fingerprintBlocks.size() ? plan.fingerprintBlocks[block] : 0;
}

/// Whether the plan has a fingerprint of the audio heard at the rate before that the input can be checked against.
bool checksEarlierRate(const map::TriggerPlan* plan, int sampleRate) noexcept
{
    return plan != nullptr && plan->rateNum == plan->rateDen && plan->earlierFingerprintRate > 0 && sampleRate > 0 &&
           plan->fingerprintBlockSize > 0 && !plan->earlierFingerprintBlocks.empty();
}

/// The first frame at `sampleRate` at or after the start of the earlier rate's block `index`.
std::int64_t earlierBlockStart(const map::TriggerPlan& plan, std::int64_t index, int sampleRate) noexcept
{
    const auto earlier = static_cast<__int128>(plan.earlierFingerprintOrigin + index * plan.fingerprintBlockSize);
    const auto scaled = earlier * sampleRate;
    const auto quotient = scaled / plan.earlierFingerprintRate;
    return static_cast<std::int64_t>(quotient + (quotient * plan.earlierFingerprintRate < scaled ? 1 : 0));
}

/// The first of the earlier rate's blocks that starts at or after `position`.
std::int64_t earlierBlockFrom(const map::TriggerPlan& plan, std::int64_t position, int sampleRate) noexcept
{
    const auto earlier = static_cast<__int128>(position) * plan.earlierFingerprintRate / sampleRate;
    auto index = std::max<std::int64_t>(
        0, static_cast<std::int64_t>((earlier - plan.earlierFingerprintOrigin) / plan.fingerprintBlockSize));
    while (earlierBlockStart(plan, index, sampleRate) < position)
        ++index;
    return index;
}

} // namespace

void TrackMatcher::write(ConstStereoSpan input, std::int64_t position, int sampleRate, const map::TriggerPlan* plan,
                         bool silent) noexcept
{
    if (position != expectedPosition) {
        // A run of blocks is one stretch of the timeline: where the loop wraps inside a host block, the span heard
        // before the loop's end is ended there, as at a wrap between blocks.
        endRun();
        ++run;
        runStart = position;
        unalikeSince.reset();
        previousLevel.reset();
        trackStruckFirst = otherAudioInRun = trackStruckSinceSpan = false;
        blockStart = (position + fingerprintFrames - 1) / fingerprintFrames * fingerprintFrames;
        blockSilent = true;
        earlierBlock.reset();
    }
    const core::Range given{position, position + input.frames()};
    expectedPosition = given.end;
    if (checksEarlierRate(plan, sampleRate))
        measureEarlierGrid(input, position, sampleRate, *plan);
    else
        earlierBlock.reset();

    while (blockStart < given.end) {
        const auto piece = given.intersection({blockStart, blockStart + fingerprintFrames});
        const auto at = piece.start - blockStart;
        const auto frames = static_cast<int>(piece.length());
        if (!silent || !heldZero)
            StereoSpan(left.data() + at, right.data() + at, frames)
                .copyFrom(input.slice(static_cast<int>(piece.start - position), frames));
        blockSilent = blockSilent && silent;
        heldZero = heldZero && silent;
        if (at + frames < fingerprintFrames)
            return;
        finishBlock(sampleRate, plan);
        blockStart += fingerprintFrames;
    }
}

void TrackMatcher::reset() noexcept
{
    endRun();
    expectedPosition.reset();
    unalikeSince.reset();
}

void TrackMatcher::endRun() noexcept
{
    // The frames heard after the span's last block, short of a whole one, are of the audio that it was: left out,
    // the map would keep its hits there however often the stretch is played again, as no whole block is heard there
    // in a run that ends in it.
    if (span.mismatchingBlocks >= convincingBlockRun && span.end == blockStart && expectedPosition &&
        *expectedPosition > blockStart)
        span.end = *expectedPosition;
    closeMismatch();
}

void TrackMatcher::finishBlock(int sampleRate, const map::TriggerPlan* plan) noexcept
{
    // Each block is written from its first frame on, so one that heard only +0 holds nothing else.
    heldZero = std::exchange(blockSilent, true);
    const auto live =
        heldZero ? Fingerprint{.quiet = true}.pack() : blockFingerprint(left.data(), right.data(), sampleRate);
    rings.fingerprints.push(SignatureBlock{blockStart / fingerprintFrames, live});

    // At another rate than the map's, the blocks hold other audio than those that it has fingerprints of.
    const auto expected =
        plan != nullptr && plan->rateNum == plan->rateDen ? expectedFingerprint(*plan, blockStart) : 0;
    if (expected == 0) {
        if (!checksEarlierRate(plan, sampleRate))
            unalikeSince.reset();
        return;
    }
    judgeBlock({blockStart, blockStart + fingerprintFrames}, live, expected, sampleRate);
}

void TrackMatcher::measureEarlierGrid(ConstStereoSpan input, std::int64_t position, int sampleRate,
                                      const map::TriggerPlan& plan) noexcept
{
    const auto blockAt = [&](std::int64_t index) {
        const core::Range frames{earlierBlockStart(plan, index, sampleRate),
                                 earlierBlockStart(plan, index + 1, sampleRate)};
        const auto word = static_cast<std::size_t>(index);
        const auto expected = word < plan.earlierFingerprintBlocks.size() ? plan.earlierFingerprintBlocks[word] : 0;
        const bool analysed = std::ranges::any_of(
            plan.analysedRanges, [&](const core::RangeSet& ranges) { return ranges.contains(frames.start); });
        // Where playback at this rate has been heard already, its own fingerprint is what the input is checked by.
        const bool judged = expected != 0 && analysed && expectedFingerprint(plan, frames.start) == 0;
        return EarlierBlock{.index = index, .frames = frames, .expected = judged ? expected : 0};
    };
    const auto right = input.right.empty() ? input.left : input.right;
    for (int i = 0; i < input.frames();) {
        const auto at = position + i;
        if (!earlierBlock)
            earlierBlock = blockAt(earlierBlockFrom(plan, at, sampleRate));
        auto& block = *earlierBlock;
        if (at < block.frames.start || block.expected == 0) {
            // As on the engine's own blocks, a stretch with nothing to check against breaks a run of unlike blocks.
            if (at >= block.frames.start && expectedFingerprint(plan, block.frames.start) == 0)
                unalikeSince.reset();
            const auto skipTo = at < block.frames.start ? block.frames.start : block.frames.end;
            i += static_cast<int>(std::min<std::int64_t>(skipTo - at, input.frames() - i));
            if (position + i == block.frames.end)
                earlierBlock = blockAt(block.index + 1);
            continue;
        }
        const float mono = (input.left[static_cast<std::size_t>(i)] + right[static_cast<std::size_t>(i)]) * 0.5f;
        block.sums.energy += static_cast<double>(mono) * mono;
        if (at > block.frames.start) {
            const double step = static_cast<double>(mono) - static_cast<double>(block.lastMono);
            block.sums.slopeEnergy += step * step;
        }
        block.sums.peak = std::max(block.sums.peak, static_cast<double>(std::abs(mono)));
        block.lastMono = mono;
        ++i;
        if (at + 1 < block.frames.end)
            continue;
        const auto frames = static_cast<int>(block.frames.length());
        judgeBlock(block.frames, fingerprintOf(block.sums, frames, sampleRate), block.expected, sampleRate);
        earlierBlock = blockAt(block.index + 1);
    }
}

void TrackMatcher::judgeBlock(core::Range block, std::uint32_t live, std::uint32_t expected, int sampleRate) noexcept
{
    const auto heard = Fingerprint::unpack(live), track = Fingerprint::unpack(expected);
    const bool strikes = previousLevel && heard.rmsCode >= *previousLevel + strokeRiseCodes;
    previousLevel = heard.rmsCode;
    // The take may come in at another gain than it was analysed at (a clip's gain, a fader before the insert). While
    // it is heard as itself the gain is followed a code a block, so that a block of other audio that passes by chance
    // barely moves it.
    if (!hearsOtherAudio())
        if (const auto gain = heard.gainOver(track))
            gainCodes += (*gain > gainCodes) - (*gain < gainCodes);
    const bool alike = heard.signsAlike(track, gainCodes);
    otherAudioInRun = otherAudioInRun || hearsOtherAudio();
    trackStruckFirst = trackStruckFirst || (alike && strikes && !differsFromTrack() && !otherAudioInRun);
    trackStruckSinceSpan = trackStruckSinceSpan || (alike && strikes && !hearsOtherAudio());
    if (alike)
        unalikeSince.reset();
    else if (!unalikeSince)
        unalikeSince = block.start;

    const auto settlingBlocks =
        std::max(convincingBlockRun, static_cast<int>(std::ceil(settlingSeconds * sampleRate / fingerprintFrames)));
    const bool differs = heard.differsFrom(track);
    const bool alikeAtHeardGain = !differs && hearsOtherAudio() && followHeardGain(heard, track, strikes);
    if (differs)
        noteMismatch({block.start, expected, live}, block.end, settlingBlocks);
    else if (hearsOtherAudio() && !alike)
        noteLooseMatch(block.end, settlingBlocks, alikeAtHeardGain);
    else
        noteMatch(settlingBlocks);
}

bool TrackMatcher::followHeardGain(const Fingerprint& heard, const Fingerprint& track, bool strikes) noexcept
{
    if (heardGain && heard.signsAlike(track, *heardGain)) {
        ++heardGainRun;
        strokesAtHeardGain += strikes;
        return true;
    }
    heardGain = heard.gainOver(track);
    heardGainRun = heardGain ? 1 : 0;
    strokesAtHeardGain = heardGain && strikes ? 1 : 0;
    return heardGain.has_value();
}

bool TrackMatcher::settlesAtHeardGain(int settlingBlocks) noexcept
{
    // Another take of the part signs alike now and then over a stroke's decay, at the gain that stroke lies louder or
    // softer than the track's by chance; the take itself, after a fader moved, signs alike also where a stroke begins.
    if (strokesAtHeardGain == 0 ||
        heardGainRun < std::clamp(span.mismatchingBlocks, convincingBlockRun, settlingBlocks))
        return false;
    gainCodes = *heardGain;
    closeMismatch();
    heardAgain = true;
    return true;
}

void TrackMatcher::noteMismatch(const MismatchSpan::Sample& sample, std::int64_t end, int settlingBlocks) noexcept
{
    if (span.blocks == 0) {
        span.start = sample.position;
        span.run = run;
    }
    span.end = end;
    span.samples.push(sample);
    ++span.blocks;
    ++span.mismatchingBlocks;
    matchesInARow = 0;
    passesInARow = 0;
    mismatchEnd = span.end;
    heardGain.reset();
    heardGainRun = 0;
    strokesAtHeardGain = 0;
    // Other audio often passes for the track now and then before it differs three blocks in a row: the span reaches
    // back over the blocks since the track was last heard as itself, as far as the settling time.
    if (span.mismatchingBlocks == convincingBlockRun && unalikeSince) {
        span.start = std::max(std::min(span.start, *unalikeSince),
                              span.start - std::int64_t{settlingBlocks} * fingerprintFrames);
        // The frames of the run before its first whole block were heard with it.
        if (span.start == (runStart + fingerprintFrames - 1) / fingerprintFrames * fingerprintFrames)
            span.start = runStart;
    }
}

void TrackMatcher::noteMatch(int settlingBlocks) noexcept
{
    ++span.blocks;
    if (span.mismatchingBlocks < convincingBlockRun)
        return closeMismatch();
    ++passesInARow;
    if (++matchesInARow >= std::clamp(span.mismatchingBlocks, convincingBlockRun, settlingBlocks) ||
        passesInARow >= settlingBlocks) {
        closeMismatch();
        heardAgain = true;
    }
}

void TrackMatcher::noteLooseMatch(std::int64_t end, int settlingBlocks, bool alikeAtHeardGain) noexcept
{
    ++span.blocks;
    // A block that signs alike with the track at the gain the take is now heard at is the track's, also where
    // playback stops before the span has settled.
    if (!alikeAtHeardGain)
        span.end = end;
    matchesInARow = 0;
    if (settlesAtHeardGain(settlingBlocks))
        return;
    // Blocks that pass for the track for as long as it takes to settle are the track, whatever else has changed.
    if (++passesInARow >= settlingBlocks) {
        span.end = mismatchEnd;
        closeMismatch();
        heardAgain = true;
    }
}

void TrackMatcher::closeMismatch() noexcept
{
    if (span.mismatchingBlocks >= convincingBlockRun) {
        span.trackStruckBefore = std::exchange(trackStruckSinceSpan, false);
        if (!rings.mismatches.push(span))
            ++rings.counters.droppedMismatches;
    }
    span = {};
    matchesInARow = 0;
    passesInARow = 0;
    heardGain.reset();
    heardGainRun = 0;
    strokesAtHeardGain = 0;
}

} // namespace bt6::engine
