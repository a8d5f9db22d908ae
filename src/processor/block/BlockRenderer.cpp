/*
 * Takes one block from input to finished output. The input is captured, a starting bounce first
 * fills the separator with silence, then the engine renders by the kit path or the single-lane
 * path, and MIDI output, the hosted instrument, the output ramp and the audition are laid over the
 * result. Input and output share the same memory, so whatever needs the input must read it before
 * the engine runs. `played` carries the block's hits from the engine to the MIDI output.
 */
#include "processor/block/BlockRenderer.h"

#include "dsp/strip/BlockLevel.h"
#include "engine/Ramps.h"
#include "processor/block/SingleLaneFeed.h"
#include "processor/diagnostics/AudioProbes.h"
#include "processor/kit/KitPath.h"

#include <algorithm>

namespace bt6 {

using diag::BlockPhase;

BlockRenderer::BlockRenderer(ProcessorContext& shared, HostTransport& transport, KitPath& kitPath,
                             lib::PreviewPlayer& previewPlayer, AudioProbes& audioProbes)
    : midiOutput(shared), mapWaiter(shared), context(shared), hostTransport(transport), kit(kitPath), preview(previewPlayer),
      probes(audioProbes), hostedOn(shared.rawValue("master.plugin.on")), hostedPercent(shared.rawValue("master.xfade"))
{}

// Must run before the first block and again when the block size changes. The fade starts at its
// target, so playback does not open with a ramp, and the priming buffer gets its full size here so
// that priming need not allocate it.
void BlockRenderer::prepare()
{
    midiOutput.prepare();
    hostedFade.snapTo(hostedPercent / 100.0f);
    primingBuffer.setSize(2, context.blockSize);
}

bool BlockRenderer::renderBlockMain(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi,
                                    const engine::TransportSnapshot& transport, BlockPurpose purpose) noexcept
{
    Block block{buffer, channelPair(buffer), transport, purpose};
    // A document's blocks count as offline in an AAX host even when the host does not report a
    // non-realtime render.
    block.offline = context.plugin.isNonRealtime() || (block.isFromDocument() && context.host.isAax());
    // Refuses a block without a stereo pair or longer than was prepared, before anything has been
    // touched. The length limit is also what keeps primePipeline() inside its buffer.
    if (block.main.empty() || block.frames() > context.blockSize)
        return false;

    if (purpose == BlockPurpose::Host) {
        // Has to precede the engine, which overwrites this input with its output.
        liveCapture.write(block.main);
        if (block.isBounce() && kit.startBounce(block.transport))
            primePipeline(block);
    }
    renderEngine(block, midi);

    // Goes before the hosted instrument, which plays the events gathered here.
    midiOutput.render(block, played, kit.isHoldingBack(), probes.timer.latestMicros(), midi);
    mixHostedInstrument(block.main);
    kit.applyOutputRamp(block.main);
    if (purpose == BlockPurpose::Document)
        if (const float peak = dsp::stereoPeak(block.main.left, block.main.right); peak > documentPeak.load())
            documentPeak.store(peak, std::memory_order_relaxed);
    if (purpose != BlockPurpose::Job)
        renderAudition(block.main);
    return true;
}

// A bounce begins at once, so the separator gets the silence before it here, out of the host's sight. The engine
// stands meanwhile, and the map takes in what the host played before, so the bounce plays from the same map however
// busy the machine.
//
// The silence is what the pipeline asks, made up to whole blocks of the length most hosts use, to the frame whatever
// the length of the host's first block: the song then falls among the separator's hops alike in every bounce, however
// the host splits its start.
void BlockRenderer::primePipeline(const Block& first) noexcept
{
    // Keeps the bounce's position, but leaves the remaining transport fields at their defaults.
    const engine::TransportSnapshot standing{.positionValid = first.transport.positionValid,
                                             .position = first.transport.position,
                                             .rewindIsJump = first.transport.rewindIsJump};
    const juce::MidiBuffer noMidi;
    constexpr std::int64_t usualBlockFrames = 1024;
    // Rounds up to whole multiples of 1024: 3000 frames become (3000 + 1023) / 1024 = 3 blocks, or
    // 3072 frames, and 0 stays 0.
    const std::int64_t silenceFrames = (kit.primingFrames() + usualBlockFrames - 1) / usualBlockFrames * usualBlockFrames;

    for (auto left = silenceFrames; left > 0;) {
        // The last piece may be shorter, so the sum is exact: with host blocks of 480, 3072 frames
        // go in as six of 480 and one of 192.
        const int frames = static_cast<int>(std::min<std::int64_t>(left, first.frames()));
        // Refers to the memory of `primingBuffer` and holds no samples of its own.
        juce::AudioBuffer<float> silence(primingBuffer.getArrayOfWritePointers(), 2, frames);
        const Block block{silence, channelPair(silence), standing, BlockPurpose::Priming, true};
        // Needed on each pass, because the render before it left its output in the same memory.
        block.main.clear();
        renderEngine(block, noMidi);
        left -= frames;
    }
    mapWaiter.waitForPlaybackEnd();
    mapWaiter.waitForBlock(first.transport, first.frames(), kit.feed.latency());
}

// Parameter changes are published first, because readMidi() and the renders below work from the
// compiled values. Priming and the real block both come through here.
void BlockRenderer::renderEngine(const Block& block, const juce::MidiBuffer& midi) noexcept
{
    probes.timer.enterPhase(BlockPhase::Parameters);
    context.compiler.publishChanges();

    probes.timer.enterPhase(BlockPhase::Transport);
    hostTransport.publishLoop(block.transport);
    readMidi(midi);

    probes.timer.enterPhase(BlockPhase::Engine);
    // Also drops what priming blocks left, so that only the real block's hits reach the MIDI
    // output.
    played.clear();
    if (kit.isSeparating()) {
        kit.render(block, played);
    } else {
        kit.park(block);
        renderPlain(block);
    }

    probes.timer.enterPhase(BlockPhase::Output);
    // Nanoseconds to microseconds: 2,500,000 becomes 2500.
    probes.timer.noteCaptureTime(played.captureNanos / 1000);
    probes.noteHits(played.hits);
}

void BlockRenderer::readMidi(const juce::MidiBuffer& midi) noexcept
{
    const auto& params = context.compiler.block();
    // No value means that notes for every lane are wanted, as in kit mode; otherwise only the
    // current lane's are.
    const auto onlyLane = context.isKitInputMode() ? std::nullopt : std::optional(context.currentLane.load());
    midiInput.read(midi, {params.midiTrigger, params.midiChannel, onlyLane}, context.noteMapMailbox.latest());

    for (const auto& trigger : midiInput.triggers)
        context.engine.addMidiTrigger(trigger);
    // Without a new value in this block, the hat keeps the openness it had.
    if (midiInput.hatOpenness)
        context.engine.laneBank().setHatOpenness(*midiInput.hatOpenness);
}

void BlockRenderer::renderPlain(const Block& block) noexcept
{
    auto transport = block.transport;
    // Set on a copy, so the block's own transport stays as the host gave it.
    transport.rateCheckAllowed = !block.isFromDocument() && !transport.rewindIsJump;
    context.engine.laneBank().mode = singleLaneMode(context);
    // Asked once for the audition cache, the onset probe and the engine's input guard.
    const bool silent = dsp::isPositiveZero(block.main.left) && dsp::isPositiveZero(block.main.right);
    cacheMainInput(context, block.main, transport, true, silent);

    auto inputs = engine::LaneInputSet::forSingleLane(block.main, context.currentLane);
    inputs.captureOff = block.isFromDocument();
    inputs.mainSilent = silent;

    // The probe sees the input here, before renderBlock() writes the output over it.
    probes.onsets.noteInput(block.main.left, transport, silent);
    context.engine.renderBlock(inputs, transport, block.main);
    probes.onsets.noteOutput(block.main.left, context.engine.leftSilentOutput());
    // One render covers the whole block, so the hits' offsets need no shift.
    played.collect(context.engine, 0);
}

void BlockRenderer::mixHostedInstrument(engine::StereoSpan output) noexcept
{
    auto* const instrument = context.extensions.hostedInstrument.get();
    if (!instrument)
        return;

    // While a lane's input is being monitored, nothing else is heard.
    const float share = context.engine.laneBank().auditionRequest == 0 ? hostedPercent / 100.0f : 0.0f;
    const auto hosted =
        params::isOn(hostedOn) ? instrument->render(midiOutput.events(), output.frames()) : engine::ConstStereoSpan{};
    // With nothing to mix, the fade jumps to its target, so the instrument comes back at the
    // current share and not through a stale ramp.
    if (hosted.empty()) {
        hostedFade.snapTo(share);
        instrument->decayMeters();
        return;
    }
    // A changed share is approached over a short ramp, which avoids a click. At 25 percent the
    // target is 0.25.
    hostedFade.setTarget(share, engine::framesIn(engine::switchSeconds, context.sampleRate));
    hostedFade.mixInto(output.left, output.right, hosted.left, hosted.right);
}

void BlockRenderer::renderAudition(engine::StereoSpan output) noexcept
{
    // The audition is for listening only, so an offline render must not contain it.
    if (output.empty() || context.plugin.isNonRealtime())
        return;
    // The player is given the time in nanoseconds, hence the factor of 1000 on the timer's
    // microseconds.
    preview.render(output.left, output.right, context.sampleRate, probes.timer.latestMicros() * 1000);
}

} // namespace bt6
