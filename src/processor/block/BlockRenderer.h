#pragma once

#include "engine/OutputCrossfade.h"
#include "processor/block/LaneOutputs.h"
#include "processor/block/LiveCaptureRing.h"
#include "processor/midi/MidiInput.h"
#include "processor/midi/MidiOutput.h"
#include "processor/trackmap/MapBlockWaiter.h"
#include "processor/transport/HostTransport.h"
#include "sources/preview/PreviewPlayer.h"

namespace bt6 {

class KitPath;
struct AudioProbes;

/// Renders a block: parameters and MIDI into the engine, its sound and its hits out, the hosted instrument and the
/// previews on top. It neither locks nor allocates, and waits only in an offline render.
class BlockRenderer {
public:
    BlockRenderer(ProcessorContext& shared, HostTransport& hostTransport, KitPath& kitPath,
                  lib::PreviewPlayer& previewPlayer, AudioProbes& audioProbes);

    /// Not the audio thread. With it held out.
    void prepare();

    /// @name Under the callback lock
    /// @{

    /// The first two channels are the input and become the output; `midi` is replaced by the hits. A block that is
    /// empty, not stereo or longer than prepared for is left as it is, and the answer is false.
    bool renderBlockMain(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi,
                         const engine::TransportSnapshot& transport, BlockPurpose purpose) noexcept;

    /// Adds the previews, unless the host renders offline.
    void renderAudition(engine::StereoSpan output) noexcept;
    /// @}

    /// Any thread. Grows with every block in which the previews were added: other instances of a host's track see
    /// from it whether the host is processing this instance's output.
    std::uint64_t previewOutputCount() const noexcept { return preview.renderedBlocks(); }
    /// Any thread. The largest magnitude that a block read from the host's document has put out, since the instance
    /// was made.
    float largestDocumentSample() const noexcept { return documentPeak.load(std::memory_order_relaxed); }

    MidiOutput midiOutput;
    LiveCaptureRing liveCapture;
    MapBlockWaiter mapWaiter;

private:
    void primePipeline(const Block& first) noexcept;
    void renderEngine(const Block& block, const juce::MidiBuffer& midi) noexcept;
    void readMidi(const juce::MidiBuffer& midi) noexcept;
    void renderPlain(const Block& block) noexcept;
    void mixHostedInstrument(engine::StereoSpan output) noexcept;

    ProcessorContext& context;
    HostTransport& hostTransport;
    KitPath& kit;
    lib::PreviewPlayer& preview;
    AudioProbes& probes;

    MidiInput midiInput;
    BlockHits played;
    juce::AudioBuffer<float> primingBuffer;

    const std::atomic<float>& hostedOn;
    const std::atomic<float>& hostedPercent;
    engine::OutputCrossfade hostedFade;
    std::atomic<float> documentPeak{0.0f};
};

} // namespace bt6
