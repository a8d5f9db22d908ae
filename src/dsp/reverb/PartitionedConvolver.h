#pragma once

#include "dsp/reverb/ConvolutionStage.h"

namespace bt6::reverb {

/// Stereo convolution with long impulses, without latency and at an even cost from block to block.
///
/// The first 64 samples of the impulse are applied directly, the rest by three stages with partitions of 64, 512 and
/// 4096 samples. One other thread at a time may `load` a new impulse while audio runs: it is built in a set that the
/// audio thread cannot reach, and crossfaded in from the next tick. Neither thread waits for the other.
class PartitionedConvolver {
public:
    /// Reserves address space for impulses of up to `maxLength` samples. Convolvers with different phases
    /// (0..4095) do their large transforms in different ticks. Neither thread may be at work.
    void init(std::size_t maxLength, int phase);

    /// Not the audio thread. The building one. False when memory ran out; the impulse in use then stays.
    [[nodiscard]] bool load(std::span<const float> left, std::span<const float> right) noexcept;

    /// Audio thread. Clears the signal and goes on with the newest impulse.
    void reset() noexcept;

    /// Audio thread. The outputs must not overlap the inputs.
    void process(std::span<const float> inLeft, std::span<const float> inRight, float* outLeft,
                 float* outRight) noexcept;

private:
    /// Which set plays which part. One atomic word, so the builder never sees a hand-over half done.
    struct alignas(4) SetRoles {
        std::uint8_t active = 0;
        /// The set fading in, or `active` when there is none.
        std::uint8_t pending = 0;
        std::uint8_t requested = 0;
        std::uint8_t unused = 0;
    };

    struct ImpulseHead {
        std::array<std::array<float, tickSamples>, 2> taps{};
        bool empty = true;
    };

    template <class Change>
    SetRoles changeRoles(Change change) noexcept;
    std::uint8_t freeSet() const noexcept;

    /// Nothing is sounding, nor about to: silence in gives silence out.
    bool isAtRest() const noexcept;
    /// At rest: silence in, in less time than it takes to convolve it.
    void passSilence(std::size_t count, const std::array<float*, 2>& out) noexcept;
    void renderHead(std::size_t channel, std::span<const float> in, bool inSilent, float* out) noexcept;
    void checkSwitch() noexcept;
    void tick() noexcept;

    std::size_t maxImpulseLength = 0;
    std::array<ImpulseHead, impulseSetCount> heads;
    std::array<ConvolutionStage, 3> stages;
    std::atomic<SetRoles> roles;

    /// The previous tick's input, then the current one's.
    std::array<std::array<float, 2 * tickSamples>, 2> history{};
    /// How many of the latest input samples of each channel are +0 or -0.
    std::array<std::size_t, 2> silentInput{};
    std::uint64_t startPhase = 0;
    std::uint64_t position = 0;
    std::uint8_t activeSet = 0;
    std::uint8_t pendingSet = 0;
    bool headFading = false;
    /// Nothing has been processed since the last reset.
    bool untouched = false;
};

} // namespace bt6::reverb
