#include "processor/block/BlockRoad.h"

#include "processor/diagnostics/AudioProbes.h"
#include "processor/host/HostModeArrival.h"
#include "processor/kit/KitPath.h"

namespace bt6 {

namespace {

/// How long a switch of bypass crosses between the processed sound and the input.
constexpr double switchSeconds = 0.005;
constexpr std::size_t keptMidiBytes = 8192;

} // namespace

void BlockRoad::prepare()
{
    monoInput = context.plugin.getMainBusNumInputChannels() == 1;
    monoOutput = context.plugin.getMainBusNumOutputChannels() == 1;
    missingRight.assign(static_cast<std::size_t>(context.blockSize), 0.0f);
    bypassDelay.setCapacity(static_cast<std::int64_t>(std::ceil(context.usableSampleRate())) + context.blockSize, 0);
    for (auto& channel : delayedInput)
        channel.assign(static_cast<std::size_t>(context.blockSize), 0.0f);
    dryShare = 0.0f;
    dryStep = static_cast<float>(1.0 / std::max(1.0, switchSeconds * context.usableSampleRate()));
    keptMidi.ensureSize(keptMidiBytes);
    begunNotes.clear();
}

/// Hands `work` the block with the input in its first two channels, and folds them back for a mono track.
void BlockRoad::asStereo(juce::AudioBuffer<float>& buffer, const auto& work) noexcept
{
    const int frames = buffer.getNumSamples(), channels = buffer.getNumChannels();
    // An export is in stereo whatever the audio device has.
    if (!monoOutput || context.renderingFile) {
        if (monoInput && channels > 1)
            buffer.copyFrom(1, 0, buffer, 0, 0, frames);
        return work(buffer);
    }

    if (frames <= 0 || channels < 1 || channels >= mostChannels || frames > std::ssize(missingRight)) {
        for (int channel = 1; channel < channels; ++channel)
            buffer.clear(channel, 0, frames);
        return;
    }

    float* const track = buffer.getWritePointer(0);
    std::array<float*, mostChannels> pointers{track, missingRight.data()};
    std::copy_n(buffer.getArrayOfWritePointers() + 1, channels - 1, pointers.begin() + 2);
    std::copy_n(track, frames, missingRight.begin());

    juce::AudioBuffer<float> widened(pointers.data(), channels + 1, frames);
    work(widened);
    std::transform(track, track + frames, missingRight.begin(), track, [](float l, float r) { return (l + r) * 0.5f; });
}

void BlockRoad::timed(juce::AudioBuffer<float>& buffer, const auto& work) noexcept
{
    auto& probes = units.probes;
    const int frames = buffer.getNumSamples();
    const double sampleRate = context.usableSampleRate();

    probes.timer.beginBlock();
    watch.beginBlock(frames, sampleRate);
    const diag::RenderKind kind = work();

    probes.timer.enterPhase(diag::BlockPhase::Tracing);
    const bool playing = units.transport.isPlaying();
    probes.tracer.traceOutputBlock(channelPair(buffer),
                                   {kind, playing, units.transport.position(), units.latency.samples()});
    probes.timer.endBlock({probes.tracer.tracedBlocks, frames, sampleRate, playing, context.inputMode()});
    units.kit.feed.noteBlockEnd(probes.timer.latestMicros());
    watch.endBlock(probes.timer.latestMicros());
}

void BlockRoad::process(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) noexcept
{
    const juce::ScopedNoDenormals noDenormals;
    asStereo(buffer, [&](auto& stereo) { timed(stereo, [&] { return renderBeside(stereo, midi, false); }); });
}

void BlockRoad::bypass(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) noexcept
{
    const juce::ScopedNoDenormals noDenormals;
    asStereo(buffer, [&](auto& stereo) { timed(stereo, [&] { return renderBeside(stereo, midi, true); }); });
}

/// Renders the block with the input delayed by the latency beside it, and crosses to that input while bypassed.
diag::RenderKind BlockRoad::renderBeside(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi,
                                         bool bypassing) noexcept
{
    const auto main = channelPair(buffer);
    followLatency();
    if (std::ssize(main.left) > std::ssize(delayedInput[0])) {
        // Larger than prepared: no room for the input beside the render.
        if (!bypassing)
            return followNotes(render(buffer, midi), midi);
        units.probes.tracer.traceInputBlock(main);
        units.laneOutputs.silence(buffer);
        delayByLatency(main);
        midi.clear();
        return diag::RenderKind::Bypassed;
    }

    const bool crossing = bypassing || dryShare > 0.0f;
    if (crossing)
        bypassDelay.process(main.left, main.right, std::span(delayedInput[0]).first(main.left.size()),
                            std::span(delayedInput[1]).first(main.right.size()));
    else
        bypassDelay.push(main.left, main.right);

    const auto kind = render(buffer, midi);
    if (crossing)
        crossToDry(main, bypassing);
    if (!bypassing)
        return followNotes(kind, midi);
    units.laneOutputs.silence(buffer);
    keepNoteOffs(midi);
    return diag::RenderKind::Bypassed;
}

void BlockRoad::crossToDry(engine::StereoSpan main, bool bypassing) noexcept
{
    const float step = bypassing ? dryStep : -dryStep;
    const auto frames = main.left.size();
    for (std::size_t k = 0; k < frames; ++k) {
        dryShare = std::clamp(dryShare + step, 0.0f, 1.0f);
        if (dryShare >= 1.0f) {
            main.left[k] = delayedInput[0][k];
            main.right[k] = delayedInput[1][k];
        } else {
            main.left[k] += dryShare * (delayedInput[0][k] - main.left[k]);
            main.right[k] += dryShare * (delayedInput[1][k] - main.right[k]);
        }
    }
}

/// Every note-on of a played block goes out; of its note-offs, none whose note-on a bypass held back.
diag::RenderKind BlockRoad::followNotes(diag::RenderKind kind, juce::MidiBuffer& midi) noexcept
{
    if (begunNotes.holdsBack() && fitsKept(midi))
        passOn(midi, false);
    else
        for (const auto event : midi)
            begunNotes.sent({event.data, static_cast<std::size_t>(event.numBytes)});
    return kind;
}

/// A note that began before the bypass still ends; none begins, so none that the bypass held back ends either.
void BlockRoad::keepNoteOffs(juce::MidiBuffer& midi) noexcept
{
    if (fitsKept(midi))
        passOn(midi, true);
    else
        midi.clear();
}

bool BlockRoad::fitsKept(const juce::MidiBuffer& midi) noexcept
{
    return static_cast<std::size_t>(midi.data.size()) <= keptMidiBytes;
}

/// Keeps those of the block's messages that `begunNotes` lets through.
void BlockRoad::passOn(juce::MidiBuffer& midi, bool bypassed) noexcept
{
    if (midi.isEmpty())
        return;
    keptMidi.clear();
    for (const auto event : midi)
        if (begunNotes.passes({event.data, static_cast<std::size_t>(event.numBytes)}, bypassed))
            keptMidi.addEvent(event.data, event.numBytes, event.samplePosition);
    midi.clear();
    midi.addEvents(keptMidi, 0, -1, 0);
}

diag::RenderKind BlockRoad::render(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) noexcept
{
    const bool offline = context.plugin.isNonRealtime();
    context.engine.setOffline(offline);
    const std::int64_t blockStartMicros = units.probes.timer.blockStartMicros();
    context.engine.setBlockTime(blockStartMicros);
    context.auditionCache.setOfflineWait(offline);

    const auto file = units.filePlayer.render(buffer);
    if (!file.hasFile)
        listenForInput(buffer);
    auto transport = units.transport.beginBlock(buffer.getNumSamples(), file, units.latency.captureLatencySamples(),
                                                blockStartMicros);
    units.probes.tracer.traceInputBlock(channelPair(buffer));

    units.laneOutputs.silence(buffer);

    if (context.isAraBound() && context.extensions.ara->renderBlock(buffer, midi, transport)) {
        units.renderer.renderAudition(channelPair(buffer));
        return diag::RenderKind::Ara;
    }
    // The host's track that the binding read into the block is rendered as the document's audio.
    const bool fromDocument = context.isAraBound() && context.extensions.ara->rendersHostTrack();
    if (!fromDocument) {
        context.engine.noteHostBlock(transport.playing);
        units.modeArrival.waitForLanes(transport.playing);
        units.kit.noteHostBlock(transport.playing);
    }
    // A bounce of the host's track in kit mode waits for the stems as one of the take does: without them the block
    // would play the current lane from the whole kit.
    units.kit.waitForBackgroundWork(buffer.getNumSamples());
    // The kit path plays the block as late as its stems.
    const int lateFrames = units.kit.isSeparating() ? units.kit.feed.latency() : 0;
    // A bounce on the plain path plays from the map that the playback before it made, as the kit path's priming has
    // it do, however late the message thread comes round to take that playback in.
    if (transport.playing && !units.kit.isSeparating())
        units.renderer.mapWaiter.waitForPlaybackEnd();
    units.renderer.mapWaiter.waitForBlock(transport, buffer.getNumSamples(), lateFrames);
    return units.renderer.renderBlockMain(buffer, midi, transport,
                                          fromDocument ? BlockPurpose::Document : BlockPurpose::Host)
               ? diag::RenderKind::Main
               : diag::RenderKind::Refused;
}

// The standalone program starts the separator only once there is something to separate.
void BlockRoad::listenForInput(const juce::AudioBuffer<float>& buffer) noexcept
{
    constexpr float silenceLevel = 1e-6f;
    if (!context.host.isStandalone() || !context.isKitInputMode() || units.kit.inputSeen)
        return;
    if (buffer.getMagnitude(0, buffer.getNumSamples()) > silenceLevel)
        units.kit.inputSeen = true;
}

void BlockRoad::followLatency() noexcept
{
    const auto delay = std::min<std::int64_t>(units.latency.samples(), bypassDelay.capacity());
    if (delay != bypassDelay.delay()) {
        bypassDelay.clear();
        bypassDelay.setDelay(delay);
    }
}

void BlockRoad::delayByLatency(engine::StereoSpan main) noexcept
{
    bypassDelay.process(main.left, main.right, main.left, main.right);
}

} // namespace bt6
