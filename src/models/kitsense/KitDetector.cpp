/*
 * Searches audio for drum hits: a block with stems is brought to the networks' rate, pushed
 * through the onset network and turned into events for the sink. A run starts at the first block
 * with stems and lasts until `resetRunState`. If there is a lane path, the network hands it frames
 * during the push, and it replaces the plain hits for runs it owns.
 */
#include "models/kitsense/KitDetector.h"

#include "core/Clock.h"

namespace bt6::kitsense {

namespace {

OnsetNetRunner primedRunner(const KitModel& model)
{
    OnsetNetRunner runner(model.onsetNet, model.thresholds);
    runner.prime();
    return runner;
}

} // namespace

// `primed` reads the model through the member, because the parameter has been moved from by then.
// `live` starts as a copy of `primed`, and so does each later run, which spares it the priming
// silence.
KitDetector::KitDetector(std::shared_ptr<const KitModel> kitModel, const DetectorSetUp& setUp, KitSenseCounters& totals)
    : model(std::move(kitModel)), counters(totals), resampler(setUp.sampleRate, setUp.blockSize, planeCount),
      primed(primedRunner(*model)), live(primed)
{
    // `LanePath` takes its network from the model set, so it must not be built without one.
    if (setUp.laneModelEnabled && model->modelSet)
        lanePath = std::make_unique<LanePath>(*model, setUp.sampleRate, setUp.blockSize, counters);
}

void KitDetector::resetRunState() noexcept
{
    // Without a run, no audio has reached `live` or the resampler since the last reset. The lane
    // path keeps its side history, from which the next run may take its pre-roll.
    if (!runPosition)
        return;
    runPosition.reset();
    live = primed;
    resampler.reset();
}

void KitDetector::runBlock(const KitBlock& block, EventSink& sink) noexcept
{
    if (!block.hasStems()) {
        if (lanePath)
            lanePath->appendSide(block.side(), block.length);
        return;
    }

    const auto startMicros = core::monotonicMicros();
    if (!runPosition) {
        runPosition = block.position;
        // This has to come before the push, which already delivers frames to the lane path, and
        // before this block's side samples are added, so that only earlier ones count as pre-roll.
        if (lanePath)
            lanePath->beginRun(block.side() != nullptr ? block.sideLead : 0, block.position);
    }

    const auto count = static_cast<std::size_t>(resampler.process(block.channels.data(), block.length));
    const float* const* planes = resampler.outputs();
    live.push(planes, static_cast<int>(count), lanePath.get());

    if (lanePath) {
        lanePath->trackLevels({planes[KitBlock::mixChannel], count}, {planes[KitBlock::unassignedChannel], count});
        if (block.side() != nullptr)
            lanePath->feedSide(block.side(), block.length);
    }
    if (lanePath && lanePath->ownsEvents())
        lanePath->fuseFrames(sink);
    else
        pushOnsetHits(sink);

    // The runner collects hits even when the lane path owns the events, so they are counted and
    // cleared on both routes.
    counters.runnerOverflows += live.hitOverflow();
    live.clearHits();
    counters.busyMicros += static_cast<std::uint64_t>(core::monotonicMicros() - startMicros);
}

void KitDetector::pushOnsetHits(EventSink& sink) noexcept
{
    // The runner counts from the start of the silence that primed it.
    for (const OnsetHit& hit : live.hits())
        if (hit.samplePosition >= primingSamples)
            sink.pushEvent(hit.stem,
                           {.position = *runPosition + resampler.hostSampleOf(hit.samplePosition - primingSamples),
                            .probability = hit.probability,
                            .velocity = hit.velocity,
                            .hatValue = hit.stem == hatStem ? hit.hatValue : -1.0f});
}

} // namespace bt6::kitsense
