#pragma once

#include "support/Signals.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <chrono>
#include <functional>
#include <optional>
#include <utility>

namespace bt6::test {

/// What a plug-in gave back for a stretch of input.
struct Rendered {
    std::vector<Signal> channels; ///< The enabled output buses, in order.
    juce::MidiBuffer midi;        ///< Timed from the start of the stretch.
};

/// A small host with a transport. It drives the built VST3 or, given one, any processor directly.
class PluginHost final : private juce::AudioPlayHead {
public:
    /// Loads the VST3 bundle of the build folder; throws when that fails.
    PluginHost();
    explicit PluginHost(std::unique_ptr<juce::AudioProcessor> processor);
    ~PluginHost() override;

    juce::AudioProcessor& plugin() { return *processor; }

    void prepare(double sampleRate, int blockSize, bool offline = false);

    /// Plays `input` into every input channel, moving the transport. On the message thread it runs the message loop
    /// between blocks.
    Rendered play(std::span<const float> input, const juce::MidiBuffer& midi = {});

    /// Plays `input` as a host bounces it: the audio on a thread of its own, while the calling thread, the message
    /// thread, runs the message loop, so that the plug-in may hold the render for work that ends there. A busy host or
    /// machine is mimicked by `messageThreadLate`: the message loop only comes round that long after the render began.
    Rendered bounce(std::span<const float> input, std::chrono::milliseconds messageThreadLate = {});

    /// The plug-in's own state bytes, without the envelope that VST3 hosting puts around them.
    juce::MemoryBlock saveState();
    void restoreState(const juce::MemoryBlock& state);

    /// Runs after every block, as the time a real host leaves between blocks.
    std::function<void()> betweenBlocks;
    /// Runs before every block, on the thread that renders, as a VST3 host hands the plug-in with a block the
    /// parameters that it set since the last one.
    std::function<void()> withBlock;

    std::int64_t positionSamples = 0;
    bool playing = true;
    /// Says that the transport loops, so that a step back is a loop's wrap rather than the user moving the play head.
    bool looping = false;
    /// Where a looping transport loops, in samples: a block that ends past the end goes on from the start.
    std::optional<std::pair<std::int64_t, std::int64_t>> loopPoints;
    double bpm = 120.0;
    double ppqAtSampleZero = 0.0;

private:
    juce::Optional<PositionInfo> getPosition() const override;
    bool isHostedVst3() const;

    std::unique_ptr<juce::AudioProcessor> processor;
};

} // namespace bt6::test
