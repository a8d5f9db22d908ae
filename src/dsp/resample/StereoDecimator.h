#pragma once

#include "dsp/resample/Decimator.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <utility>

namespace bt6::dsp {

/// Makes the mono signal that detection works on: the mean of both channels, one sample late. Every position that the
/// trackers report counts in this signal. A floating-point take may run over full scale unclipped, and is read as it
/// is: held at full scale, its loud strokes would read as clipped, and the level that the lane's floor keys on would
/// swing with a few dB of gain. Only what no take holds is kept out: a sample beyond 24 dB over full scale is held
/// there, and one that is not a number counts as silence.
///
/// The mean is the drum only where both channels carry it alike. A take recorded to one side of a stereo file would
/// be heard 6 dB under its drum, and one whose channels are each other inverted would not be heard at all; so while
/// one channel stays 40 dB under the other the sum is heard, and while the sum stays 30 dB under the difference half
/// the difference is. The choice is made from the last few milliseconds of both channels and held through quiet
/// passages, so a pair that carries its drum on both channels in phase is heard as the mean throughout. It changes
/// only out of a silence or where the sound rises: a fold that changed while a stroke rings would step its level by
/// 6 dB, which detection would take for a stroke.
class AnalysisDownmix {
public:
    float push(float left, float right) noexcept
    {
        const float l = limit(left), r = limit(right);
        const float mixed = mix(l, r);
        weigh(l, r);
        if (++weighed == framesPerChoice)
            choose();
        return std::exchange(held, mixed);
    }

    /// `push` for each frame in turn, into `out` of the same length.
    void pushBlock(std::span<const float> left, std::span<const float> right, std::span<float> out) noexcept
    {
        const std::size_t frames = out.size();
        if (frames == 0)
            return;
        out[0] = held;
        for (std::size_t start = 0; start < frames;) {
            const std::size_t length = std::min(frames - start, static_cast<std::size_t>(framesPerChoice - weighed));
            const std::size_t end = start + length;
            for (std::size_t i = start; i < end; ++i) {
                const float l = limit(left[i]), r = limit(right[i]);
                const float mixed = mix(l, r);
                weigh(l, r);
                if (i + 1 < frames)
                    out[i + 1] = mixed;
                else
                    held = mixed;
            }
            weighed += static_cast<int>(length);
            if (weighed == framesPerChoice)
                choose();
            start = end;
        }
    }

    /// Whether `push` of +0 on both sides gives +0, now and for good.
    bool holdsPositiveZero() const noexcept { return std::bit_cast<std::uint32_t>(held) == 0; }

private:
    /// How the two channels make the signal.
    enum class Fold : std::uint8_t {
        Mean,      ///< both channels carry the drum
        Sum,       ///< one channel is all but silent
        Difference ///< the channels carry the drum in opposite phase
    };

    /// 24 dB over full scale.
    static constexpr float loudestSample = 15.848932f;
    /// The fold is chosen anew after each run of this many frames.
    static constexpr int framesPerChoice = 8;
    /// What a run's weights keep of the earlier runs': about 9 ms at 44.1 kHz.
    static constexpr float keptPerRun = 0.98f;
    /// Below this mean square (-70 dB) over the weighed stretch the fold holds: what is left there is no evidence.
    static constexpr float leastMeanSquare = 1e-7f;
    /// The weighed stretch in frames, for the floor above.
    static constexpr float weighedFrames = static_cast<float>(framesPerChoice) / (1.0f - keptPerRun);
    /// One channel is all but silent under 40 dB under the other, and is heard again over 30 dB under it.
    static constexpr float silentSideShare = 1e-4f;
    static constexpr float liveSideShare = 1e-3f;
    /// The sum cancels under 30 dB under the difference, and is heard again over 20 dB under it.
    static constexpr float cancelledShare = 1e-3f;
    static constexpr float heardShare = 1e-2f;
    /// A run rises where it brings over twice the weighed stretch's share of a run (3 dB).
    static constexpr float risingShare = 2.0f;

    /// A NaN or an infinity would stay in the trackers' filters for good, so it counts as silence.
    static float limit(float sample) noexcept
    {
        return std::isfinite(sample) ? std::clamp(sample, -loudestSample, loudestSample) : 0.0f;
    }

    float mix(float left, float right) const noexcept
    {
        switch (fold) {
        case Fold::Sum:
            return left + right;
        case Fold::Difference:
            return 0.5f * (left - right);
        case Fold::Mean:
            break;
        }
        return 0.5f * (left + right);
    }

    void weigh(float left, float right) noexcept
    {
        runLeft += left * left;
        runRight += right * right;
        runCross += left * right;
    }

    void choose() noexcept
    {
        weighed = 0;
        const float before = energyLeft + energyRight;
        const bool rises = runLeft + runRight > risingShare * (1.0f - keptPerRun) * before;
        energyLeft = energyLeft * keptPerRun + std::exchange(runLeft, 0.0f);
        energyRight = energyRight * keptPerRun + std::exchange(runRight, 0.0f);
        energyCross = energyCross * keptPerRun + std::exchange(runCross, 0.0f);
        const float both = energyLeft + energyRight;
        // Out of a silence, or where the sound rises, a new fold starts with what it brings; within what sounds, the
        // level step of a new fold would read as a stroke of its own.
        if (!(both > leastMeanSquare * weighedFrames) || (before > leastMeanSquare * weighedFrames && !rises))
            return;
        const float weaker = std::min(energyLeft, energyRight), stronger = std::max(energyLeft, energyRight);
        const float sum = std::max(0.0f, both + 2.0f * energyCross), difference = std::max(0.0f, both - 2.0f * energyCross);
        const bool sideSilent = weaker < (fold == Fold::Sum ? liveSideShare : silentSideShare) * stronger;
        const bool cancels = sum < (fold == Fold::Difference ? heardShare : cancelledShare) * difference;
        fold = sideSilent ? Fold::Sum : cancels ? Fold::Difference : Fold::Mean;
    }

    float held = 0.0f;
    Fold fold = Fold::Mean;
    int weighed = 0; ///< frames of the current run
    float runLeft = 0.0f, runRight = 0.0f, runCross = 0.0f;
    float energyLeft = 0.0f, energyRight = 0.0f, energyCross = 0.0f;
};

/// Brings a stereo stream down to the analysis rate. One thread at a time; only `configure` and `run` allocate.
class StereoDecimator {
public:
    /// Valid until the next `process`.
    struct Block {
        std::span<const float> left;
        std::span<const float> right;
        std::int64_t firstIndex = 0; ///< absolute, at the analysis rate
    };

    struct AnalysisSignal {
        std::vector<float> samples;
        std::int64_t firstIndex = 0; ///< absolute, at the analysis rate
    };

    void configure(float rate, int factor, std::int64_t maxBlock);

    /// See `Decimator`.
    void reset(std::int64_t position) noexcept;
    void seek(std::int64_t position) noexcept;

    /// Takes at most `maxBlock` frames. At factor 1 the result is the input itself.
    Block process(std::span<const float> left, std::span<const float> right) noexcept;

    /// The detection signal (see `AnalysisDownmix`) of interleaved stereo frames that begin at input `startPosition`.
    static AnalysisSignal run(std::span<const float> interleaved, std::int64_t startPosition, float rate, int factor);

    int factor() const noexcept { return leftChannel.factor(); }
    int taps() const noexcept { return leftChannel.taps(); }
    std::int64_t inputPosition() const noexcept { return leftChannel.inputPosition(); }
    std::int64_t outputPosition() const noexcept
    {
        return factor() == 1 ? inputPosition() : leftChannel.outputPosition();
    }

private:
    Decimator leftChannel;
    Decimator rightChannel;
    std::vector<float> leftOutput;
    std::vector<float> rightOutput;
};

} // namespace bt6::dsp
