/*
 * Turns a block of input and its separated stems into what the lanes hear, and has the engine
 * render it. takeInput must come first, since it sets blockFrames and fills the delayed and
 * undelayed copies that the rest slices. render then shapes the feed's stems in place for the
 * whole block, cuts the block at the transport's segments, and gives each segment one of three
 * input sets: the whole input for one lane, the stems, or the stems crossing back to the whole
 * input.
 */
#include "processor/kit/StemRouter.h"

#include "processor/block/SingleLaneFeed.h"

#include <numbers>

namespace bt6 {

using engine::LaneInputSet;
using engine::PipelineStep;

// The delay's length comes from the feed, so the feed has to be prepared first, or dry and the
// stems would not line up.
void StemRouter::prepare(const engine::KitTiming& kitTiming)
{
    timing = kitTiming;
    dryDelay.setCapacity(feed.latency() + context.blockSize, feed.latency());
    undelayed.resize(context.blockSize);
    dry.resize(context.blockSize);
    for (auto& buffer : heldStems)
        buffer.resize(context.blockSize);
}

void StemRouter::takeInput(engine::ConstStereoSpan input, bool restart) noexcept
{
    blockFrames = input.frames();
    undelayed.first(blockFrames).copyFrom(input);
    // The line is emptied before this block goes in, so a restart loses the earlier input but not
    // the block itself.
    if (restart)
        dryDelay.clear();
    dryDelay.process(input.left, input.right, dry.first(blockFrames).left, dry.first(blockFrames).right);
}

void StemRouter::render(const Block& block, const PipelineStep& step, bool stemsOk,
                        const diag::DelayedTransport& segments, BlockHits& played) noexcept
{
    shapeStems(step);
    context.engine.setMidiOffsetLimit(blockFrames);

    for (std::size_t i = 0; i < segments.size(); ++i) {
        // A segment lasts until the next one starts, and the last until the block ends: offsets 0
        // and 200 in 512 frames give 200 and 312 frames.
        const int end = i + 1 < segments.size() ? segments[i + 1].offset : blockFrames;
        const Segment segment{segments[i], end - segments[i].offset};
        const auto inputs = !step.stemRouting ? singleLaneInputs(segment)
                            : step.handBack   ? handBackInputs(segment)
                                              : stemInputs(step, stemsOk, segment);

        context.engine.renderBlock(inputs, segment.transport, block.main.slice(segment.offset, segment.frames));
        played.collect(context.engine, segment.offset);
        if (step.stemRouting)
            writeLaneDirectOutputs(block, step, segment);
    }
}

void StemRouter::shapeStems(const PipelineStep& step) noexcept
{
    // The order matters: the held copy is taken after clearStems but before inaudible stems are
    // silenced, so it keeps what the lanes do not get to hear. A hand-back leaves the stems
    // sounding, because crossToSingleLane fades out of them.
    for (int lane = 0; lane < core::laneCount; ++lane) {
        const auto stem = feed.stem(lane);
        if (step.clearStems)
            stem.clear();
        if (step.holdStems)
            heldStems[static_cast<std::size_t>(lane)].first(blockFrames).copyFrom(stem);
        if (!step.stemsAudible && !step.handBack)
            stem.clear();
    }

    if (step.fadeInStems) {
        // In a block shorter than the window the ramp is squeezed to fit, so it still ends at 1
        // and leaves no step at the next block. A length of 240 runs from 1/240 to 240/240.
        const int length = std::min(blockFrames, timing.window5ms);
        for (int index = 0; index < kitsense::separatedCount; ++index)
            feed.stem(index).slice(0, length).scale(
                [length](std::size_t i) { return static_cast<float>(i + 1) / static_cast<float>(length); });
    }
    if (step.handBack)
        crossToSingleLane(step.handBackPosition);
}

/// The current lane's stem turns into the whole input, and the other stems into silence.
void StemRouter::crossToSingleLane(std::int64_t handBackPosition) noexcept
{
    // A raised cosine from the stems (0) to their target (1), carried across blocks by
    // handBackPosition. With a window of 480 frames and a position of 240 it starts near 0.5, and
    // from i = 240 it stays at 1.
    const auto weightAt = [&](std::size_t i) {
        const double share = (static_cast<double>(handBackPosition) + static_cast<double>(i) + 0.5) / timing.window10ms;
        return share < 1.0 ? static_cast<float>(1.0 - std::cos(share * std::numbers::pi)) / 2.0f : 1.0f;
    };
    for (int lane = 0; lane < core::laneCount; ++lane)
        feed.stem(lane).crossfadeTo(dry.first(blockFrames), lane == context.currentLane ? 1.0f : 0.0f, weightAt);
}

LaneInputSet StemRouter::inputsFromStems(const Segment& segment) noexcept
{
    // laneFed is left for the caller to decide.
    LaneInputSet inputs;
    inputs.frames = segment.frames;
    inputs.rangeMode = true;
    inputs.mainIn = part(dry, segment);
    inputs.sparePair = part(undelayed, segment);
    inputs.kitBus = feed.stem(core::laneCount).slice(segment.offset, segment.frames);
    for (int lane = 0; auto& input : inputs.laneIn)
        input = feed.stem(lane++).slice(segment.offset, segment.frames);
    return inputs;
}

LaneInputSet StemRouter::stemInputs(const PipelineStep& step, bool stemsOk, const Segment& segment) noexcept
{
    auto inputs = inputsFromStems(segment);
    // clearStems can stand in for stemsOk because the stems are then plain silence. A primed start
    // feeds the lanes even when nothing is audible, but with capture off. After a jump ahead the
    // lanes are not fed and wait; after a jump back they are fed with capture off.
    const bool audible = (stemsOk || step.clearStems) && step.stemsAudible && !step.muteLaneFlags;
    const bool listens = audible || step.primedStart;
    const bool fed = listens && !segment.awaitsAudio();
    inputs.laneFed.fill(fed);
    inputs.awaitsAudio = listens && segment.awaitsAudio();
    inputs.captureOff = step.forceCaptureOff || (fed && (step.primedStart || segment.jumpPending));
    inputs.modelFeed = step.feedModel;
    if (step.holdStems)
        std::ranges::transform(heldStems, inputs.extraPairs.emplace().begin(),
                               [&](const auto& held) { return part(held, segment); });

    cacheStems(inputs, segment, stemsOk && step.stemsAudible && !segment.jumpPending && !step.clearStems);
    return inputs;
}

LaneInputSet StemRouter::handBackInputs(const Segment& segment) noexcept
{
    auto inputs = inputsFromStems(segment);
    inputs.laneFed.fill(!segment.awaitsAudio());
    inputs.awaitsAudio = segment.awaitsAudio();
    inputs.captureOff = true;
    inputs.modelFeed = false;
    cacheMainInput(context, inputs.mainIn, segment.transport, !segment.jumpPending);
    return inputs;
}

LaneInputSet StemRouter::singleLaneInputs(const Segment& segment) noexcept
{
    // The delayed input makes this path as late as the stems, so a change between the two does not
    // shift the sound in time.
    auto inputs = LaneInputSet::forSingleLane(part(dry, segment), context.currentLane);
    inputs.captureOff = segment.jumpPending && segment.backward;
    if (segment.awaitsAudio())
        inputs.laneFed.fill(false);
    cacheMainInput(context, inputs.mainIn, segment.transport, !segment.jumpPending);
    return inputs;
}

void StemRouter::cacheStems(const LaneInputSet& inputs, const Segment& segment, bool record) noexcept
{
    OriginalAuditionCache::ChannelPointers left{}, right{};
    std::ranges::transform(inputs.laneIn, left.begin(), [](auto stem) { return stem.left.data(); });
    std::ranges::transform(inputs.laneIn, right.begin(), [](auto stem) { return stem.right.data(); });
    context.auditionCache.processBlock(OriginalAuditionCache::Feed::Stems, left, right, (1u << core::laneCount) - 1,
                                       segment.transport, segment.frames, record);
}

void StemRouter::writeLaneDirectOutputs(const Block& block, const PipelineStep& step, const Segment& segment) noexcept
{
    // The outputs fade once the hand-back's crossfade has come through the lanes' look-ahead.
    const auto intoFade = step.handBackPosition + segment.offset - timing.window10ms - timing.span3528;
    // The clamp holds the gain at 1 while intoFade is still negative. With a window25ms of 1200
    // frames, frame 600 of the fade gets 0.5, and frame 1200 and later get 0.
    const auto fadeAt = [&](std::size_t i) {
        const auto faded = static_cast<float>(intoFade + static_cast<std::int64_t>(i));
        return std::clamp(1.0f - faded / static_cast<float>(timing.window25ms), 0.0f, 1.0f);
    };

    for (int lane = 0; lane < core::laneCount; ++lane) {
        const auto output = laneOutputs.outputOf(block.buffer, lane).slice(segment.offset, segment.frames);
        if (output.empty())
            continue;
        output.copyFrom(context.engine.laneOutput(lane));
        if (step.handBack)
            output.scale(fadeAt);
    }
}

} // namespace bt6
