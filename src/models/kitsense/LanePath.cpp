/*
 * Runs a second network on the side channel and fuses its frames with those of the onset network
 * into decided events. Side samples go into a ring; at the start of a run the pre-roll is replayed
 * from it, which lines up lane frame 0 with the run's first sample. Onset frames then wait until
 * the lane network has reached the same index. Without enough pre-roll the path does not own the
 * run, and only the ring and the level tracking go on.
 */
#include "models/kitsense/LanePath.h"

namespace bt6::kitsense {

// The ring holds a second of audio plus four blocks: 48000 + 4 * 512 = 50048 samples at 48 kHz
// with blocks of 512.
LanePath::LanePath(const KitModel& kitModel, double sampleRate, int blockSize, KitSenseCounters& totals)
    : model(kitModel), counters(totals), maxBlock(blockSize),
      sideHistory(static_cast<std::size_t>(sampleRate) + 4 * static_cast<std::size_t>(blockSize)),
      resampler(sampleRate, blockSize, 1), primed(model.modelSet->network), live(primed)
{}

void LanePath::beginRun(std::int64_t preRoll, std::int64_t firstPosition) noexcept
{
    const auto capacity = std::ssize(sideHistory);
    // The whole pre-roll must have been written and still be in the ring. With a capacity of
    // 50048, a pre-roll of 24000 needs at least 24000 samples written, and one of 50047 is
    // refused. A pre-roll of 0 means no ownership and counts as a skipped prime.
    owning = preRoll > 0 && preRoll + 1 < capacity && sideWritten >= preRoll;
    ++(owning ? counters.primesDone : counters.primesSkipped);

    runPosition = firstPosition;
    frameBeforeRun = {};
    waitingFrames.clear();
    recentFrames = {};
    stage.reset();
    lastLaneFrame = -1;
    if (!owning)
        return;

    live = primed;
    resampler.reset();
    for (std::int64_t at = sideWritten - preRoll; at < sideWritten;) {
        // A piece may exceed neither the block size the resampler was set up for nor the
        // contiguous part of the ring. At position 50000 of a 50048-sample ring, 48 samples are
        // passed first, and the next piece starts at index 0.
        const auto piece = std::min<std::int64_t>({sideWritten - at, maxBlock, capacity - at % capacity});
        listen(&sideHistory[at % capacity], static_cast<int>(piece));
        at += piece;
    }
}

void LanePath::appendSide(const float* samples, int count) noexcept
{
    for (const float sample : std::span(samples, count))
        sideHistory[sideWritten++ % std::ssize(sideHistory)] = sample;
}

void LanePath::feedSide(const float* samples, int count) noexcept
{
    // The history is kept up even when the run is not owned, because a later run may need it as
    // pre-roll.
    appendSide(samples, count);
    if (owning)
        listen(samples, count);
}

void LanePath::listen(const float* samples, int count) noexcept
{
    const int converted = resampler.process(&samples, count);
    live.push(resampler.outputs()[0], converted, [this](std::int64_t frame, const ClassValues& values) {
        // Frame 300 shares slot 44 with frame 44, so a lane frame can be read only until the one
        // 256 later arrives.
        laneFrames[frame % laneFrames.size()] = values;
        lastLaneFrame = frame;
    });
}

void LanePath::trackLevels(std::span<const float> mix, std::span<const float> unassigned) noexcept
{
    levels.update(mix, unassigned);
}

void LanePath::onFrame(const OnsetFrame& frame) noexcept
{
    OnsetFrame ofRun = frame;
    // The runner also numbers the frames of its priming silence. After the shift, 0 is the first
    // frame of the run and -1 the last one before it, whose probabilities remain in
    // `frameBeforeRun`.
    ofRun.index -= primingFrames;
    if (!owning)
        return;
    if (ofRun.index < 0)
        frameBeforeRun = frame.probabilities;
    else if (!waitingFrames.push(ofRun))
        ++counters.slotOverflows;
}

void LanePath::fuseFrames(EventSink& sink) noexcept
{
    waitingFrames.eraseIf([&](const OnsetFrame& frame) {
        // The lane network has not reached this frame yet, so it stays in the list for a later
        // block.
        if (frame.index > lastLaneFrame)
            return false;
        // Created only now because it needs `frameBeforeRun`, which the frames with negative
        // indices fill before frame 0 is queued.
        if (!stage)
            stage.emplace(*model.modelSet, model.thresholds, frameBeforeRun);

        // The stage keeps a running total, so only the increase is added to the engine's counter.
        const auto suppressedBefore = stage->suppressedCount();
        for (const Decision& decision :
             stage->step(frame.probabilities, laneFrames[frame.index % laneFrames.size()], levels.flags()))
            pushDecided(decision, sink);
        counters.suppressedCandidates += stage->suppressedCount() - suppressedBefore;
        recentFrames[frame.index % recentFrames.size()] = frame;
        return true;
    });
}

void LanePath::pushDecided(const Decision& decision, EventSink& sink) noexcept
{
    const auto& frame = recentFrames[decision.frame % recentFrames.size()];
    // Frames 12 and 20 share slot 4, so the index has to confirm that the slot holds the frame
    // meant.
    if (!frame || frame->index != decision.frame)
        return;

    // One class covers both cymbals, and the onset network's probabilities tell them apart. On a
    // tie the class number itself serves as the stem, and a direct stem overrides both.
    const bool isCrash =
        decision.drumClass == cymbalsClass && frame->probabilities[crashStem] > frame->probabilities[rideStem];
    const int stem = decision.directStem.value_or(isCrash ? crashStem : decision.drumClass);
    const std::int64_t sample = frame->hitSample(stem);
    // A direct hit from before the run is dropped, whereas for other decisions an offset below 0
    // is raised to the run's first sample.
    if (decision.directStem && sample < 0)
        return;

    sink.pushEvent(stem, {.position = runPosition + std::max<std::int64_t>(resampler.hostSampleOf(sample), 0),
                          .probability = static_cast<float>(decision.probability),
                          .velocity = frame->hitVelocity(stem),
                          .hatValue = stem == hatStem ? frame->hatValue : -1.0f,
                          .gate = decision.gate,
                          .decided = !decision.directStem && !decision.closeRepeat});
    ++counters.decidedEvents;
}

} // namespace bt6::kitsense
