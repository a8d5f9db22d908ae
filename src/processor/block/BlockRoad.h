#pragma once

#include "dsp/mix/DualDelay.h"
#include "processor/block/BegunNotes.h"
#include "processor/block/BlockRenderer.h"
#include "processor/block/CallbackWatch.h"
#include "processor/diagnostics/BlockTracer.h"
#include "processor/host/LatencyReport.h"

namespace bt6 {

class HostModeArrival;

/// The way of every block from the host to the renderer and back: it makes the block stereo, finds its place on the
/// timeline, and times it. A host's document that binds the instance has the block first (`AraBinding::renderBlock`):
/// it may play the block itself, or put the host's track into it for the renderer. Its track render also calls the
/// renderer from inside, under the same callback lock: after a jump it renders the stretch before the play position,
/// unheard, through its port (`ara::ProcessorPort::renderUnheard`), before this road renders the block.
class BlockRoad {
public:
    struct Units {
        const LatencyReport& latency;
        HostTransport& transport;
        StandaloneFilePlayer& filePlayer;
        const LaneOutputs& laneOutputs;
        KitPath& kit;
        BlockRenderer& renderer;
        AudioProbes& probes;
        HostModeArrival& modeArrival;
    };

    BlockRoad(ProcessorContext& shared, const Units& given) : context(shared), units(given), watch(shared.clock) {}

    /// Not the audio thread. With it held out.
    void prepare();

    /// @name Audio thread. Under the callback lock
    /// @{
    void process(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) noexcept;
    /// Passes the input on as late as the processed sound would be. The block is rendered all the same, unheard, so
    /// that the lanes go on hearing the take through the bypass; only its note-offs are sent.
    void bypass(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) noexcept;
    /// @}

    const CallbackWatch& callbacks() const noexcept { return watch; }

private:
    static constexpr int mostChannels = 2 + 2 * core::laneCount;

    void asStereo(juce::AudioBuffer<float>& buffer, const auto& work) noexcept;
    void timed(juce::AudioBuffer<float>& buffer, const auto& work) noexcept;
    diag::RenderKind render(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) noexcept;
    void listenForInput(const juce::AudioBuffer<float>& buffer) noexcept;
    void delayByLatency(engine::StereoSpan main) noexcept;
    diag::RenderKind renderBeside(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, bool bypassing) noexcept;
    void followLatency() noexcept;
    void crossToDry(engine::StereoSpan main, bool bypassing) noexcept;
    void keepNoteOffs(juce::MidiBuffer& midi) noexcept;
    diag::RenderKind followNotes(diag::RenderKind kind, juce::MidiBuffer& midi) noexcept;
    static bool fitsKept(const juce::MidiBuffer& midi) noexcept;
    void passOn(juce::MidiBuffer& midi, bool bypassed) noexcept;

    ProcessorContext& context;
    const Units units;
    CallbackWatch watch;

    bool monoInput = false;
    bool monoOutput = false;
    std::vector<float> missingRight; ///< the second channel of a mono track
    /// Fed the input at every block, so that a bypass has the input of one latency before it to play at once.
    dsp::DualDelay bypassDelay;
    std::array<std::vector<float>, 2> delayedInput; ///< the block's input as late as the processed sound
    float dryShare = 0.0f;                          ///< of the output; glides between 0 (processed) and 1 (bypassed)
    float dryStep = 1.0f;                           ///< a frame's change of `dryShare`
    juce::MidiBuffer keptMidi;                      ///< the messages of a block that go out, sized at prepare
    BegunNotes begunNotes;
};

} // namespace bt6
