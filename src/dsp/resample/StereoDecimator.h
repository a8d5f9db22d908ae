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
class AnalysisDownmix {
public:
    float push(float left, float right) noexcept { return std::exchange(held, mix(left, right)); }

    /// `push` for each frame in turn, into `out` of the same length.
    void pushBlock(std::span<const float> left, std::span<const float> right, std::span<float> out) noexcept
    {
        const std::size_t frames = out.size();
        if (frames == 0)
            return;
        out[0] = held;
        // Runs of a fixed length, which the compiler works through as vectors.
        constexpr std::size_t run = 8;
        const std::size_t shifted = frames - 1, whole = shifted / run * run;
        for (std::size_t start = 0; start < whole; start += run)
            for (std::size_t i = start; i < start + run; ++i)
                out[i + 1] = mix(left[i], right[i]);
        for (std::size_t i = whole; i < shifted; ++i)
            out[i + 1] = mix(left[i], right[i]);
        held = mix(left[shifted], right[shifted]);
    }

    /// Whether `push` of +0 on both sides gives +0, now and for good.
    bool holdsPositiveZero() const noexcept { return std::bit_cast<std::uint32_t>(held) == 0; }

private:
    /// 24 dB over full scale.
    static constexpr float loudestSample = 15.848932f;

    /// A NaN or an infinity would stay in the trackers' filters for good, so it counts as silence.
    static float limit(float sample) noexcept
    {
        return std::isfinite(sample) ? std::clamp(sample, -loudestSample, loudestSample) : 0.0f;
    }
    static float mix(float left, float right) noexcept { return 0.5f * (limit(left) + limit(right)); }

    float held = 0.0f;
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
