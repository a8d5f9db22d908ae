/*
 * Carries one segment at a time through detection, the plan's hits, the exchange of events,
 * playback with the mix, and last the hit reports, in that order, since the later stages work on
 * the hits that the earlier ones left in the lanes. Settings from other threads arrive as atomics,
 * read at set points of a segment. Preparing, resetting and jumping keep the lanes, the kit model
 * and the bleed check in step.
 */
#include "engine/bank/LaneBank.h"

#include <cmath>
#include <utility>

namespace bt6::engine {
namespace {

dsp::TapPoint auditionTapOf(int request, int lane) noexcept
{
    using enum dsp::TapPoint;
    // For lane 2 the word is 768 plus the tap, and no lane's word is 0, so a request of 0 falls
    // through to none.
    for (const auto tap : {AfterGate, AfterEq, AfterShaper})
        if (request == LaneBank::auditionWord(lane, tap))
            return tap;
    return None;
}

/// With a single drum, the lanes that do not hear it are not heard either.
bool isInUse(const LaneInputSet& inputs, int lane, bool kitMode) noexcept
{
    return kitMode || inputs.laneFed[lane];
}

} // namespace

void LaneBank::prepare(const DetectorConfig& config, std::uint64_t seed, SampleStreamer* streamer)
{
    for (int lane = 0; lane < core::laneCount; ++lane) {
        lanes[lane].prepare(config, lane, seed, streamer);
        laneRender[lane].resize(config.blockSize);
        reporter.forget(lane);
    }
    silence.resize(config.blockSize);
    kit.model.setOptions({.asyncWanted = true, .drainOnStop = true, .laneModelEnabled = true});
    kit.model.configure(config.sampleRate, config.blockSize);
    kit.prepare(config.sampleRate, config.blockSize);
    kitBleed.prepare(config.sampleRate);
    link.prepare(config.sampleRate);
    classifier.prepare(config);
    mixer.prepare(config.sampleRate, config.blockSize);
    envelopeTriggerOn = false;
    // Empty, so that it differs from whatever choke comes and the next applyParams goes through
    // even when told that nothing changed.
    appliedChoke.reset();
    alignDelays();
    resetAll();
}

void LaneBank::prepareAll(std::int64_t lookahead, bool useEnvelopeTrigger)
{
    for (Lane& lane : lanes)
        lane.setLookahead(lookahead, useEnvelopeTrigger);
    envelopeTriggerOn = useEnvelopeTrigger;
    alignDelays();
}

void LaneBank::alignDelays()
{
    StageDelays stages;
    for (std::size_t lane = 0; lane < lanes.size(); ++lane) {
        stages.delays[lane] = lanes[lane].chain.scheduler.lookahead;
        // Lanes without an instrument count too, so the latency does not move as instruments come
        // and go: look-aheads of 480 and 960 frames give 960.
        stages.enabled[lane] = true;
    }
    largestDelay = stages.maxEnabled();
    mixer.setLatency(largestDelay);
}

void LaneBank::setAutoHatParams(float threshold, float chokeSeconds) noexcept
{
    // NaN is caught first because std::clamp would let it through; a threshold of 1.5 becomes
    // 0.99.
    hatThreshold = std::isnan(threshold) ? defaultHatThreshold : std::clamp(threshold, 0.01f, 0.99f);
    hatChokeSeconds = std::isnan(chokeSeconds) ? defaultHatChokeSeconds : std::clamp(chokeSeconds, 0.1f, 3.1f);
}

void LaneBank::applyParams(const EngineParamBlock& params, bool changed) noexcept
{
    const float choke = hatChokeSeconds;
    // The exchange stands before the test of the flag, so the new choke is stored on either path.
    // A moved choke is enough by itself to apply the parameters again.
    if (std::exchange(appliedChoke, choke) == choke && !changed)
        return;
    globals = params;
    for (std::size_t lane = 0; lane < lanes.size(); ++lane)
        lanes[lane].applyParams(params.lanes[lane], choke);
    mixer.configure(globals);
}

void LaneBank::resetLane(int lane) noexcept
{
    lanes[lane].reset();
    // A hit held for the bleed check is kept outside the lane, so the lane's own reset does not
    // reach it.
    kitBleed.dropHeldHit(lane);
}

void LaneBank::resetAll() noexcept
{
    for (Lane& lane : lanes)
        lane.reset();
    forgetHearing();
}

void LaneBank::jumpAll() noexcept
{
    // The kit model reports a stroke some way into the audio after it, which the jump cuts off: in a bounce the strokes
    // heard up to the jump are judged on what came before it, with silence after it, and start in their time.
    if (mode == params::InputMode::Kit) {
        // Comes before the lanes jump and the model's streams are reset, so that the hits judged
        // here are among those the jump still lets start.
        kit.hearRunOut();
        for (int lane = 0; lane < core::laneCount; ++lane)
            if (const auto candidates = kit.takeCandidates(lane))
                lanes[lane].judgeHeardCandidates(*candidates);
            else
                lanes[lane].breakOffKitRun();
    }
    for (Lane& lane : lanes)
        lane.jump();
    forgetHearing();
}

void LaneBank::forgetHearing() noexcept
{
    kitBleed.reset();
    kit.model.resetStreams();
    kit.reset();
}

void LaneBank::restartGenerators() noexcept
{
    for (Lane& lane : lanes)
        lane.restartGenerators();
}

void LaneBank::renderLanes(const LaneInputSet& inputs, std::int64_t segmentStart, const SegmentPlan& plan,
                           const BusSet& out, int segmentOffset, HitReports& reports) noexcept
{
    // Read once, so that a change of mode on another thread takes effect at a segment's start and
    // not halfway through one.
    const params::InputMode inputMode = mode;
    const bool kitMode = inputMode == params::InputMode::Kit;
    const ScanBlock block{segmentStart, inputs.frames, plan.trackPos()};
    // The loan lives to the end of the segment, as the classifier is given only the pointer it
    // holds.
    const auto hatModels =
        kitMode ? kit.model.borrowArticulationModels() : kitsense::KitSenseEngine::ArticulationLoan{};
    classifier.beginSegment(block, kitMode, hatThreshold, hatModels.get());
    // Taking the position leaves -1 behind, so one pedal move is noted once; a segment without a
    // new one passes -1.
    lanes[core::lanes::Hat].noteOpenness(pedalOpenness.exchange(-1.0f), segmentStart);

    kit.feed(inputs, block, kitMode);
    detect(inputs, block, plan, inputMode);
    if (kitMode)
        kitBleed.record(inputs, segmentStart);
    playPlan(plan, kitMode);
    if (kitMode)
        kitBleed.checkKitBleed();
    exchangeEvents(inputs, block, kitMode);
    playAndMix(inputs, kitMode, out);

    reporter.streamArticulationAudio();
    for (int lane = 0; lane < core::laneCount; ++lane) {
        if (isInUse(inputs, lane, kitMode) && lanes[lane].hasInstrument() && globals.isAudible(lane))
            reporter.collectHitReports(lane, segmentOffset, reports);
        else
            reporter.forget(lane);
    }
}

void LaneBank::detect(const LaneInputSet& inputs, ScanBlock block, const SegmentPlan& plan,
                      params::InputMode inputMode) noexcept
{
    // One read for all lanes; otherwise a request that changed on the way could be matched by two
    // of them.
    const int request = auditionRequest;
    std::optional<std::size_t> auditioned;
    for (int lane = 0; lane < core::laneCount; ++lane) {
        // The kit model's candidates are taken whether or not the lane plays them.
        auto kitCandidates = kit.takeCandidates(lane);
        // The block is this function's own copy, so each lane can be given its view of the plan in
        // turn.
        block.plan = plan.view(lane);
        if (!lanes[lane].hasInstrument()) {
            lanes[lane].detectHits({}, block, {});
            continue;
        }
        const Lane::Listening listening{.alignToTrack = inputMode != params::InputMode::Kit && !inputs.captureOff,
                                        .useLaneModel = inputMode == params::InputMode::Drum && inputs.laneFed[lane],
                                        .kitCandidates = kitCandidates,
                                        .audition = auditionTapOf(request, lane),
                                        .inputSilent = inputs.laneSilent[lane]};
        lanes[lane].detectHits(orSilence(inputs.laneIn[lane], block.frames), block, listening);
        if (kitCandidates)
            kit.model.countLateStarts(lanes[lane].lateModelHits());
        if (listening.audition != dsp::TapPoint::None)
            auditioned = lane;
    }
    // Set on each segment, and empty when no lane matched, so an earlier audition does not linger.
    mixer.setAuditionLane(auditioned);
}

void LaneBank::playPlan(const SegmentPlan& plan, bool kitMode) noexcept
{
    for (Lane& lane : lanes) {
        if (plan.trackPos() >= 0)
            lane.dropCoveredHits(kitMode);
        lane.releaseDueMapHits();
    }
    for (const auto& ref : plan.mapHits()) {
        Lane& lane = lanes[ref.lane];
        if (auto hit = lane.plannedHit(ref)) {
            const auto& block = lane.segment();
            // The shift is taken off the trigger's position, so the result can fall below zero. A
            // negative one skips the classifier, while the hit is added to the stack either way.
            const auto windowEnd = block.fromTrack(block.plan->toEngine(ref.trigger->position) - ref.shift);
            if (windowEnd >= 0)
                classifier.notePlannedHit(ref.lane, *hit, windowEnd, ref.trigger->sourcePosition);
            lane.hits.addHitToStack(*hit, windowEnd);
        }
    }
    for (Lane& lane : lanes)
        lane.addSynthLeads(plan);
}

void LaneBank::exchangeEvents(const LaneInputSet& inputs, const ScanBlock& block, bool kitMode) noexcept
{
    // Comes first, as the test for bleed below asks the link about what it has received.
    link.receive(globals, block.trackPos, block.frames);
    for (Lane& lane : lanes)
        lane.hits.cancelIf([this](const HitRecord& hit) { return link.isBleed(hit); });

    // Sorting a hit into its zone may move it, so it comes before the others are told.
    classifier.classifyArticulations(block);
    for (int lane = 0; lane < core::laneCount; ++lane)
        if (isInUse(inputs, lane, kitMode))
            link.publish(globals, lane, lanes[lane].hits.all());
    if (globals.receiveDuck)
        link.forEachReceived(block.frames, [this](int offset, float level) { mixer.duck(offset, level); });
}

void LaneBank::playAndMix(const LaneInputSet& inputs, bool kitMode, const BusSet& out) noexcept
{
    for (std::size_t index = 0; index < lanes.size(); ++index) {
        Lane& lane = lanes[index];
        feeds[index] = {laneRender[index].first(inputs.frames), orSilence(inputs.laneIn[index], inputs.frames),
                        lane.hasInstrument(), inputs.laneFed[index], lane.params().blend};
        // Asked before the lane renders, while the buffer still holds what was left in it.
        const bool renderedSilent = lane.hasInstrument() && mixer.leftRenderSilent(index, feeds[index].rendered);
        feeds[index].silent =
            lane.renderPlayback(feeds[index].input, feeds[index].rendered, inputs.laneIn[index].empty(), renderedSilent);
    }
    mixer.mix(feeds, {orSilence(inputs.mainIn, inputs.frames), inputs.mainSilent, inputs.awaitsAudio}, kitMode, out);
}

} // namespace bt6::engine
