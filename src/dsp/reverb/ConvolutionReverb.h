#pragma once

#include "dsp/reverb/PartitionedConvolver.h"
#include "dsp/reverb/PreDelay.h"
#include "dsp/strip/LinearRamp.h"

#include <optional>

namespace bt6::reverb {

/// A stereo convolution reverb in which every change is click-free: the switch, the mix, the pre-delay and the impulse.
class ConvolutionReverb {
public:
    /// The factor that every impulse is scaled by.
    static constexpr float impulseGain = 0.06688964f;
    /// Longer blocks are worked through in pieces of this length.
    static constexpr std::size_t chunkSamples = 4096;

    /// With no other thread at work. Drops the impulse. `phase` is the convolver's. Throws `std::bad_alloc`.
    void prepare(double rate, double maxSeconds, int phase);
    bool isPrepared() const noexcept { return maxLength > 0; }

    /// @name Not the audio thread. One loading thread at a time, while audio runs
    /// When memory runs out the reverb fades out, and stays out until a later load succeeds.
    /// @{

    /// Takes a copy, cut to the prepared length. Empty channels load silence.
    void loadImpulse(std::span<const float> left, std::span<const float> right) noexcept;
    /// The share of the impulse to use (0..1, but about 0.25 s at least). Rebuilds only when it changed.
    void setSize(float fraction) noexcept;
    /// @}

    /// @name Audio thread.
    /// @{
    void reset() noexcept;
    /// Switching on starts from silence; both directions fade over 15 ms.
    void setEnabled(bool on) noexcept;
    /// 0..1. The wet signal rises up to 0.5; above it the dry signal falls.
    void setMix(float amount) noexcept;
    /// 0..1. From now on the gains follow the morph stage's law in place of `setMix`.
    void setManualMix(float amount) noexcept;
    void setPreDelay(float ms) noexcept { preDelay.setDelayMs(ms); }

    /// Convolves `in` and mixes it with `dry`. The outputs may be the same buffers as either. True when the
    /// reverb is off and faded out, and the output is the dry signal itself.
    bool renderWet(std::span<const float> inLeft, std::span<const float> inRight, std::span<const float> dryLeft,
                   std::span<const float> dryRight, std::span<float> outLeft, std::span<float> outRight) noexcept;
    /// Adds the reverb to a pair in place. True when it left the pair as it was.
    bool renderWet(std::span<float> left, std::span<float> right) noexcept
    {
        // Off, faded out and with nothing new from the loading thread, the pair passes as it is.
        if (!active && isDry() && usable == !failed.load(std::memory_order_relaxed))
            return true;
        return renderWet(left, right, left, right, left, right);
    }

    /// True while the output is exactly the dry signal.
    bool isDry() const noexcept { return wetGain.restsAt(0.0f) && dryGain.restsAt(1.0f); }
    /// @}

private:
    using Pair = std::array<std::vector<float>, 2>;

    std::size_t usedLength(std::size_t available) const noexcept;
    void rebuild() noexcept;
    void noteFailure() noexcept;
    void updateActive() noexcept;
    void updateGains() noexcept;
    void mixChunk(std::span<const float> dryLeft, std::span<const float> dryRight, std::span<float> outLeft,
                  std::span<float> outRight) noexcept;

    double sampleRate = 44100.0;
    std::size_t maxLength = 0;
    PartitionedConvolver engine;
    std::atomic<bool> failed = false;
    std::atomic<int> failures = 0;

    std::array<core::CommittedBlock, 2> raw;
    /// The impulse after size and gain, committed only while the convolver takes it.
    std::array<core::CommittedBlock, 2> used;
    std::size_t impulseLength = 0;
    bool impulseCommitFailed = false;
    float size = 1.0f;

    PreDelay preDelay;
    Pair delayed;
    Pair wet;
    float mix = 0.5f;
    std::optional<float> manualMix;
    dsp::LinearRamp wetGain{0.0f};
    dsp::LinearRamp dryGain{1.0f};
    bool enabled = false;
    bool usable = true;
    bool active = false;
};

} // namespace bt6::reverb
