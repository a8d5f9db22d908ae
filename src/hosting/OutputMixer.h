#pragma once

#include "engine/StereoSpan.h"
#include "hosting/PmixColumns.h"
#include "midi/HitMidiScheduler.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

namespace bt6 {

/// The audio side of a hosted plug-in: it plays the hits through the instance that it is lent, ramps each output to
/// its gain, mixes up to 24 outputs into a stereo pair and keeps a meter for each.
///
/// The audio thread takes the instance only when it can do so without waiting and otherwise skips the block, so the
/// message thread may lend, take back or reset it at any time through `Lease`.
class OutputMixer {
public:
    static constexpr float meterDecay = 0.952f; ///< each block
    static constexpr int leastBlockFrames = 16;

    /// Not the audio thread. Holds the audio thread out of the instance while it lives.
    class Lease {
    public:
        explicit Lease(OutputMixer&) noexcept;
        ~Lease();
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;

    private:
        OutputMixer& mixer;
    };

    /// Message thread. With a `Lease` held. Sizes the buffers for the instance, which must be prepared for at most
    /// `blockFrames`, and has it render a silent block, so that what it makes on first use is not made on the audio
    /// thread. Null lends nothing.
    void lend(juce::AudioPluginInstance*, int blockFrames);

    /// Any thread.
    /// @{
    void setGainDb(int channel, float gainDb) noexcept;
    float gainDb(int channel) const noexcept;
    /// The latest meter of the output: its peak in the last block times its gain, decaying while it is quiet.
    float level(int channel) const noexcept;
    /// @}

    /// Audio thread. Absent when no instance is lent, when it is being changed or when the block is too long.
    engine::ConstStereoSpan render(std::span<const midi::MidiEvent> events, int frames) noexcept;
    /// Audio thread.
    void decayMeters() noexcept;

private:
    void mixOutputs(const juce::AudioBuffer<float>& rendered, int frames) noexcept;

    std::atomic<bool> busy{false};
    juce::AudioPluginInstance* instance = nullptr;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
    std::vector<float> left, right;
    std::array<std::uint8_t, host::maxHostedOutputs> roles{};
    std::array<float, host::maxHostedOutputs> appliedGain{}; ///< linear, where the last block's ramp ended
    int capacity = 0, outputs = 0;

    // The mix page writes the gains while the audio thread reads them, and the other way round for the meters.
    std::array<std::atomic<float>, host::maxHostedOutputs> gainsDb{};
    std::array<std::atomic<float>, host::maxHostedOutputs> levels{};
    /// Audio thread. Every meter is 0 and decaying keeps it there.
    bool metersAtZero = true;
};

/// The pairing of every output channel of an instance, in channel order: a stereo bus is a pair, any other channel a
/// single one.
std::vector<std::uint8_t> outputRoles(const juce::AudioProcessor&);

/// The names of the output channels: a bus's name, with " L" and " R" for a stereo bus and a number for a wider one.
std::vector<std::string> outputNames(const juce::AudioProcessor&);

} // namespace bt6
