#include "engine/DrumEngine.h"

#include "sources/instrument/Instrument.h"

#include <chrono>
#include <utility>

namespace bt6::engine {
namespace {

/// A stroke whose first touch lies this little before the place where playback starts is heard at its attack.
constexpr double strokeStartGraceSeconds = 0.005;

} // namespace

DrumEngine::DrumEngine() = default;

DrumEngine::~DrumEngine()
{
    // Its thread reads the instruments, which go before it does.
    streamer.stop();
}

void DrumEngine::prepare(const EnginePrepareSpec& spec)
{
    BT6_ASSERT_NOT_AUDIO_THREAD();
    const std::lock_guard audio(audioLock);
    const std::lock_guard impulses(impulseMutex);
    const bool wasLive = bank.usesEnvelopeTrigger();
    prepared = false;
    rack.prepare(spec);
    if (wasLive)
        bank.prepareAll(liveLookaheadForRate(spec.sampleRate), true);
    kitSense().setOffline(spec.offline);

    inputGuard.prepare(spec.blockSize);
    mainOutput.resize(spec.blockSize);
    for (auto& buffer : directOutputs)
        buffer.resize(spec.blockSize);
    directFrames = 0;
    follower.reset();
    segmentPlan.forgetPlanBefore();
    clock = 0;

    const int rate = static_cast<int>(spec.sampleRate);
    const int decimation = spec.detectorConfig().decimation();
    feed.prepare({rate, spec.blockSize, decimation});
    hitHistory.prepare(rate, decimation);
    preparedRate = spec.sampleRate;
    preparedBlockSize = spec.blockSize;
    prepared = true;
}

void DrumEngine::prepareAll(std::int64_t lookahead, bool useEnvelopeTrigger)
{
    const std::lock_guard audio(audioLock);
    if (prepared)
        bank.prepareAll(lookahead, useEnvelopeTrigger);
}

bool DrumEngine::prepareAllIfStopped(std::int64_t lookahead, bool useEnvelopeTrigger)
{
    const std::lock_guard audio(audioLock);
    if (hostPlays())
        return false;
    prepareAll(lookahead, useEnvelopeTrigger);
    return true;
}

void DrumEngine::attachBus(EventBus* bus, std::uint32_t instanceId)
{
    const std::lock_guard audio(audioLock);
    bank.link.attach(bus, instanceId);
}

InstrumentPtr DrumEngine::exchangeLaneInstrument(int lane, InstrumentPtr instrument)
{
    BT6_ASSERT_NOT_AUDIO_THREAD();
    return rack.exchange(lane, InstrumentRack::mainSlot, std::move(instrument));
}

InstrumentPtr DrumEngine::exchangeSlotInstrument(int lane, int slot, InstrumentPtr instrument)
{
    BT6_ASSERT_NOT_AUDIO_THREAD();
    return core::isStackSlot(slot) ? rack.exchange(lane, slot, std::move(instrument)) : instrument;
}

void DrumEngine::moveSlotInstrument(int fromLane, int fromSlot, int toLane, int toSlot)
{
    if (core::isStackSlot(fromSlot) && core::isStackSlot(toSlot))
        rack.move(fromLane, fromSlot, toLane, toSlot);
}

void DrumEngine::warmDetectorSnapshot(const Instrument& instrument) const
{
    const auto settings = preparedSpec().detectorConfig().detectorSettings();
    if (!prepared || instrument.findDetectorSnapshot(settings))
        return;
    detect::Al6 detector;
    instrument.reconfigureDetector(detector, settings);
}

void DrumEngine::installCaptureTargets(int lane, std::shared_ptr<const CaptureTargets> targets)
{
    if (core::isLane(lane))
        captureTargets[lane].install(std::move(targets), retired);
}

void DrumEngine::loadImpulse(int index, const reverb::ResampledIr* impulse)
{
    const std::lock_guard impulses(impulseMutex);
    if (!prepared || !core::isLane(index))
        return;
    auto& laneReverb = lane(index).effects.reverb;
    impulse != nullptr ? laneReverb.loadImpulse(impulse->left, impulse->right) : laneReverb.loadImpulse({}, {});
}

void DrumEngine::setMorphBank(int index, std::shared_ptr<const reverb::ResampledMorphBank> morphBank)
{
    const std::lock_guard impulses(impulseMutex);
    if (prepared && core::isLane(index))
        lane(index).effects.morph.setBank(std::move(morphBank));
}

void DrumEngine::setReverbControls(int index, float size, int morphVariation)
{
    const std::lock_guard impulses(impulseMutex);
    if (!prepared || !core::isLane(index))
        return;
    lane(index).effects.reverb.setSize(size);
    lane(index).effects.morph.setVariation(morphVariation);
}

bool DrumEngine::resetTransport()
{
    const std::lock_guard audio(audioLock);
    if (!prepared)
        return false;
    feed.reset();
    return follower.reset();
}

bool DrumEngine::clearStalePlaying(const std::function<bool()>& isCallbackIdle)
{
    const std::lock_guard audio(audioLock);
    if (!prepared || !hostPlaying() || !isCallbackIdle())
        return false;
    ++follower.stallResets;
    return resetTransport();
}

void DrumEngine::beginExport()
{
    const std::lock_guard audio(audioLock);
    if (!prepared)
        return;
    applyRequests();
    bank.resetAll();
    for (Lane& each : bank.lanes)
        each.beginExport(clock);
    bank.mixer.settle();
}

void DrumEngine::endExport()
{
    const std::lock_guard audio(audioLock);
    for (Lane& each : bank.lanes)
        each.endExport();
}

void DrumEngine::setHitHistoryEnabled(bool on, double nowMs)
{
    hitHistory.enabled = on;
    if (on)
        timeline.restart(hitHistory, static_cast<int>(sampleRate()), nowMs);
}

bool DrumEngine::updateHitTimeline(double nowMs, bool live)
{
    return timeline.update(hitHistory, static_cast<int>(sampleRate()), nowMs, live, blockSize());
}

void DrumEngine::setOffline(bool offline) noexcept
{
    if (!prepared)
        return;
    streamer.setOffline(offline);
    kitSense().setOffline(offline);
}

void DrumEngine::resetPlayback() noexcept
{
    if (prepared)
        std::ranges::for_each(bank.lanes, &Lane::resetPlayback);
}

void DrumEngine::renderBlock(const LaneInputSet& rawInputs, const TransportSnapshot& transport,
                             StereoSpan output) noexcept
{
    BT6_AUDIO_ENTRY(renderEntry);
    const int frames = rawInputs.frames;
    const int offsetLimit = std::max(frames, std::exchange(midiOffsetLimit, 0));
    output = output.slice(0, frames);
    if (transport.playing && !follower.hostPlaying.exchange(true))
        ++follower.playbackStarts;
    follower.hostPlaying = transport.playing;
    reports.clear();
    feedNanos = directFrames = 0;
    outputSilent = false;
    if (!prepared || frames > preparedBlockSize) {
        midiTriggers.clear();
        return rawInputs.mainIn.empty() ? output.clear() : output.copyFrom(rawInputs.mainIn);
    }

    LaneInputSet inputs = rawInputs;
    inputGuard.clean(inputs);
    applyRequests();
    const bool trackHeardAgain = feed.takeTrackHeardAgain();
    Block block{transport, follower.follow(transport, frames, bank.latency())};
    followTransport(block.verdict, inputs);
    followMode();
    if (!livePath && !block.verdict.rate.active)
        block.heardPlan = mapSnapshot.current();
    followRecording(trackHeardAgain);
    queueMidiTriggers(offsetLimit);

    const auto& step = block.verdict.step;
    const int firstFrames = step.count > 1 ? step.segments.front().length : frames;
    directFrames = directOutputsOn ? frames : 0;
    // The guard left every pair absent or as long as the block, so a block of one segment is its own first slice.
    if (firstFrames > 0 && firstFrames == frames)
        renderSegment(block, 0, inputs, 0);
    else if (firstFrames > 0)
        renderSegment(block, 0, inputs.slice(0, firstFrames), 0);
    if (firstFrames < frames)
        renderSegment(block, 1, inputs.slice(firstFrames, frames - firstFrames), firstFrames);
    if (frames == 0)
        segmentPlan.forgetPlanBefore();

    if (const auto main = mainOutput.first(frames); bank.mixer.leftSilence(main)) {
        // A host's buffer that held the +0 this block heard, and that nothing wrote since, is the output already.
        const bool heardInPlace =
            inputs.mainSilent && inputs.mainIn.left.data() == output.left.data() &&
            inputs.mainIn.right.data() == output.right.data() && inputs.mainIn.frames() >= frames;
        if (!heardInPlace)
            output.clear();
        outputSilent = true;
    } else
        output.copyFrom(main);
    streamer.wakeIfAsked();
    retired.noteBlockDone();
}

void DrumEngine::applyRequests() noexcept
{
    const bool changed = paramBlocks.refresh();
    bank.applyParams(paramBlocks.current(), changed);

    const unsigned resets = laneResetMask.exchange(0);
    for (int index = 0; index < core::laneCount; ++index)
        if ((resets >> index & 1u) != 0)
            bank.resetLane(index);
}

void DrumEngine::followTransport(const TransportVerdict& verdict, const LaneInputSet& inputs) noexcept
{
    if (verdict.rate.anchorStart)
        feed.trimSpans(*verdict.rate.anchorStart);
    for (Lane& each : bank.lanes)
        each.chain.probeBlocked = !verdict.rate.steady;

    // A loop only breaks the capture: what is sounding, and the hits on their way, belong to the music.
    const auto& step = verdict.step;
    if (verdict.started || step.kind != TransportKind::Continuous)
        feed.reset();
    if (verdict.started || step.kind == TransportKind::JumpForward) {
        if (verdict.started)
            bank.resetAll();
        else
            bank.jumpAll();
        bank.restartSampleChoice(clock);
        feed.seekAndMeasure(step.count > 0 ? std::optional(step.segments.front().position) : std::nullopt, inputs);
    } else if (step.count > 1 || (step.kind == TransportKind::JumpBackward && step.count > 0)) {
        feed.wrap(step.segments[static_cast<std::size_t>(step.count - 1)].position);
    }
}

void DrumEngine::followMode() noexcept
{
    const params::InputMode mode = bank.mode;
    const bool live = mode == params::InputMode::Live || (mode != params::InputMode::Kit && bank.usesEnvelopeTrigger());
    if (std::exchange(livePath, live) == live)
        return;
    feed.reset();
    if (live)
        hitHistory.clear();
}

void DrumEngine::followRecording(bool trackHeardAgain) noexcept
{
    // A lane's polarity belongs to the recording it was judged on: other audio is judged afresh, as an instance that
    // never heard the track would judge it, and the track's own decision comes back with the track.
    const bool otherAudio = feed.hearsOtherAudio();
    // A patch of other audio in the track leaves the rest of it the track's: where the track is heard again after it,
    // and where playback breaks off in it and the map plays the track once more, the track's decision comes back,
    // whatever the patch's strokes decided.
    if (lanesHearOtherAudio && otherAudioInTrack && (trackHeardAgain || !otherAudio)) {
        lanesHearOtherAudio = false;
        bank.returnToRecording();
    }
    if (trackHeardAgain && std::exchange(lanesHearOtherAudio, false))
        bank.followRecording(false);
    if (otherAudio && !lanesHearOtherAudio) {
        otherAudioInTrack = feed.heardTrackFirst();
        bank.followRecording(true);
    }
    lanesHearOtherAudio = otherAudio;
    // A take's first stroke can come before its blocks have differed for long enough to tell it apart: from the first
    // block that differs, the lanes judge the next stroke as on other audio, and take the track's decision back where
    // the difference passes.
    const bool doubts = feed.differsFromTrack() && !otherAudio;
    if (std::exchange(lanesDoubtTrack, doubts) != doubts)
        bank.doubtRecording(doubts);
}

void DrumEngine::queueMidiTriggers(int offsetLimit) noexcept
{
    for (const auto& trigger : midiTriggers)
        if (core::isLane(trigger.lane) && trigger.offset >= 0 && trigger.offset < offsetLimit)
            lane(trigger.lane).addMidiTrigger(clock + trigger.offset, trigger.velocity, trigger.zone);
    midiTriggers.clear();
}

void DrumEngine::renderSegment(const Block& block, int index, const LaneInputSet& inputs, int offset) noexcept
{
    BusSet out{mainOutput.first(offset + inputs.frames).slice(offset, inputs.frames)};
    for (std::size_t i = 0; i < directOutputs.size(); ++i)
        out.laneDirect[i] = directOutputs[i].first(directFrames).slice(offset, inputs.frames);

    segmentPlan.setHearing(bank.latency(), static_cast<std::int64_t>(preparedRate * strokeStartGraceSeconds));
    segmentPlan.replan(planFor(block, index, inputs), hitWindows.current(), block.transport, block.verdict, index,
                       inputs.frames);
    bank.renderLanes(inputs, clock, segmentPlan, out, offset, reports);

    const auto now = [this] {
        return timingOn ? std::chrono::steady_clock::now() : std::chrono::steady_clock::time_point{};
    };
    const auto feedStart = now();
    feedAnalysis(block, inputs, segmentPlan.trackPos());
    feedNanos += std::chrono::nanoseconds(now() - feedStart).count();
    clock += inputs.frames;
}

bool DrumEngine::capturesTrack(const Block& block) const noexcept
{
    return !livePath && block.verdict.rate.steady && !block.transport.recordingOver;
}

// The map's hits are those of the audio it was made from: while the input is convincingly other audio, the lanes play
// what they hear. The segment is heard before it is played, so that the map plays none of its hits in a segment whose
// input has already told that it is other audio.
const map::TriggerPlan* DrumEngine::planFor(const Block& block, int index, const LaneInputSet& inputs) noexcept
{
    if (capturesTrack(block) && index < block.verdict.step.count) {
        const auto position = block.verdict.step.segments[static_cast<std::size_t>(index)].position;
        feed.match(inputs, position, block.heardPlan);
        // The block of the fingerprint that differs is the one that ended in this segment.
        if (feed.differsFromTrack())
            bank.noteDiffersFromTrack(position + inputs.frames - fingerprintFrames, position + inputs.frames);
    }
    followRecording(feed.takeTrackHeardAgain());
    return lanesHearOtherAudio ? nullptr : block.heardPlan;
}

void DrumEngine::feedAnalysis(const Block& block, const LaneInputSet& inputs, std::int64_t trackPos) noexcept
{
    core::PerLane<const LaneAnalysis*> analyses;
    core::PerLane<const CaptureTargets*> targets;
    for (int index = 0; index < core::laneCount; ++index) {
        analyses[index] = inputs.laneFed[index] ? lane(index).analysis() : nullptr;
        targets[index] = captureTargets[index].current();
    }

    if (livePath) {
        const auto heard = std::ranges::find_if(analyses, std::identity{});
        if (heard != analyses.end() && !inputs.rangeMode)
            hitHistory.record(**heard);
    } else if (capturesTrack(block)) {
        if (captureSuppressed && !inputs.captureOff) {
            auto suppressed = inputs;
            suppressed.captureOff = true;
            feed.write(analyses, suppressed, trackPos, clock, targets);
        } else {
            feed.write(analyses, inputs, trackPos, clock, targets);
        }
    }
}

} // namespace bt6::engine
