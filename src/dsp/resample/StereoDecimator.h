#pragma once

#include "dsp/resample/Decimator.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <span>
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
/// only within a few milliseconds of a silence or of a rise, where a second microphone may yet hear the stroke: a fold
/// that changed while a stroke rings would step its level by 6 dB, which detection would take for a stroke. The map
/// measures a hit's openness or pitch, and its tails, on the same fold (`fold`), so that they hear what detection does.
class AnalysisDownmix {
public:
    /// How many frames before a stretch the fold is to be chosen from, for a reader that folds that stretch alone:
    /// four times the weighed stretch.
    static constexpr std::int64_t settlingFrames = 1600;

    float push(float left, float right) noexcept
    {
        float mixed = 0.0f;
        fold(std::span(&left, 1), std::span(&right, 1), std::span(&mixed, 1));
        return std::exchange(held, mixed);
    }

    /// `push` for each frame in turn, into `out` of the same length.
    void pushBlock(std::span<const float> left, std::span<const float> right, std::span<float> out) noexcept
    {
        const std::size_t frames = out.size();
        if (frames == 0)
            return;
        // Folded in place first, so that the runs keep to whole vectors, and then moved on by the sample's delay.
        fold(left, right, out);
        const float last = out[frames - 1];
        std::memmove(out.data() + 1, out.data(), (frames - 1) * sizeof(float));
        out[0] = std::exchange(held, last);
    }

    /// Each frame's mix into `out` of the same length, without the sample's delay of `push`.
    void fold(std::span<const float> left, std::span<const float> right, std::span<float> out) noexcept
    {
        const std::size_t frames = out.size();
        for (std::size_t start = 0; start < frames;) {
            if (weighed == 0 && frames - start >= framesPerChoice) {
                foldRun(left.data() + start, right.data() + start, out.data() + start);
                choose();
                start += framesPerChoice;
                continue;
            }
            const std::size_t length = std::min(frames - start, static_cast<std::size_t>(framesPerChoice - weighed));
            for (std::size_t i = start; i < start + length; ++i) {
                const float l = limit(left[i]), r = limit(right[i]);
                out[i] = mix(l, r);
                runLeft += l * l;
                runRight += r * r;
                runCross += l * r;
            }
            weighed += static_cast<int>(length);
            if (weighed == framesPerChoice)
                choose();
            start += length;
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
    /// A run rises where it brings over twice the weighed stretch's share of a run (3 dB), and twice the most that a
    /// run has brought of late: the peaks of a low drum's ring bring twice its mean, and are no rise.
    static constexpr float risingShare = 2.0f;
    /// What the most of late keeps from run to run: a ring's peaks a period apart, down to 40 Hz, stay within 3 dB.
    static constexpr float keptOfMostPerRun = 0.997f;
    /// For this many runs (about 4 ms) out of a silence or from a rise, the fold follows what both channels bring
    /// without a further rise: the sound of a drum reaches a second microphone that much later, and the first runs
    /// would take it for a one-sided take.
    static constexpr int arrivalRuns = 24;

    using Four = float __attribute__((vector_size(16)));
    using FourMask = std::int32_t __attribute__((vector_size(16)));

    /// A NaN or an infinity would stay in the trackers' filters for good, so it counts as silence.
    static float limit(float sample) noexcept
    {
        return std::isfinite(sample) ? std::clamp(sample, -loudestSample, loudestSample) : 0.0f;
    }

    /// `limit` of four samples at once.
    static Four limit(Four samples) noexcept
    {
        const Four lowest = Four{} - loudestSample, highest = Four{} + loudestSample;
        // For a finite sample, `std::clamp`.
        const Four raised = samples > lowest ? samples : lowest;
        const Four clamped = raised < highest ? raised : highest;
        // A finite sample less itself is 0; an infinity or a NaN, a NaN.
        const FourMask finite = samples - samples == Four{};
        return finite ? clamped : Four{};
    }

    float mix(float left, float right) const noexcept
    {
        switch (current) {
        case Fold::Sum:
            return left + right;
        case Fold::Difference:
            return 0.5f * (left - right);
        case Fold::Mean:
            break;
        }
        return 0.5f * (left + right);
    }

    /// One whole run, from its first frame: the frames limited and mixed four at a time, and their weights summed
    /// frame by frame as one frame at a time sums them, the three sums side by side.
    void foldRun(const float* left, const float* right, float* out) noexcept
    {
        static_assert(framesPerChoice == 8);
        Four l[2], r[2], mixed[2];
        std::memcpy(l, left, sizeof(l));
        std::memcpy(r, right, sizeof(r));
        for (int half = 0; half < 2; ++half) {
            l[half] = limit(l[half]);
            r[half] = limit(r[half]);
        }
        switch (current) {
        case Fold::Sum:
            mixed[0] = l[0] + r[0];
            mixed[1] = l[1] + r[1];
            break;
        case Fold::Difference:
            mixed[0] = 0.5f * (l[0] - r[0]);
            mixed[1] = 0.5f * (l[1] - r[1]);
            break;
        case Fold::Mean:
            mixed[0] = 0.5f * (l[0] + r[0]);
            mixed[1] = 0.5f * (l[1] + r[1]);
            break;
        }
        std::memcpy(out, mixed, sizeof(mixed));
        Four sums{};
        for (int half = 0; half < 2; ++half) {
            // Four frames' weights as the rows {left², right², left·right, 0}, one frame to a row.
            const Four leftSquares = l[half] * l[half], rightSquares = r[half] * r[half], cross = l[half] * r[half];
            const Four lowPairs = __builtin_shufflevector(leftSquares, rightSquares, 0, 4, 1, 5);
            const Four highPairs = __builtin_shufflevector(leftSquares, rightSquares, 2, 6, 3, 7);
            const Four lowCross = __builtin_shufflevector(cross, Four{}, 0, 4, 1, 5);
            const Four highCross = __builtin_shufflevector(cross, Four{}, 2, 6, 3, 7);
            sums += __builtin_shufflevector(lowPairs, lowCross, 0, 1, 4, 5);
            sums += __builtin_shufflevector(lowPairs, lowCross, 2, 3, 6, 7);
            sums += __builtin_shufflevector(highPairs, highCross, 0, 1, 4, 5);
            sums += __builtin_shufflevector(highPairs, highCross, 2, 3, 6, 7);
        }
        runLeft = sums[0];
        runRight = sums[1];
        runCross = sums[2];
        weighed = framesPerChoice;
    }

    void choose() noexcept
    {
        weighed = 0;
        const float before = energyLeft + energyRight;
        const float brought = runLeft + runRight;
        const bool rises = brought > risingShare * (1.0f - keptPerRun) * before && brought > risingShare * mostOfLate;
        mostOfLate = std::max(brought, mostOfLate * keptOfMostPerRun);
        energyLeft = energyLeft * keptPerRun + std::exchange(runLeft, 0.0f);
        energyRight = energyRight * keptPerRun + std::exchange(runRight, 0.0f);
        energyCross = energyCross * keptPerRun + std::exchange(runCross, 0.0f);
        const float both = energyLeft + energyRight;
        // Out of a silence, or where the sound rises, a new fold starts with what it brings, and follows it while a
        // second microphone may yet hear the stroke; later within what sounds, the level step of a new fold would read
        // as a stroke of its own.
        if (!(both > leastMeanSquare * weighedFrames))
            return;
        if (before > leastMeanSquare * weighedFrames && !rises) {
            if (runsSinceRise >= arrivalRuns)
                return;
            ++runsSinceRise;
        } else {
            runsSinceRise = 0;
        }
        const float weaker = std::min(energyLeft, energyRight), stronger = std::max(energyLeft, energyRight);
        const float sum = std::max(0.0f, both + 2.0f * energyCross), difference = std::max(0.0f, both - 2.0f * energyCross);
        const bool sideSilent = weaker < (current == Fold::Sum ? liveSideShare : silentSideShare) * stronger;
        const bool cancels = sum < (current == Fold::Difference ? heardShare : cancelledShare) * difference;
        current = sideSilent ? Fold::Sum : cancels ? Fold::Difference : Fold::Mean;
    }

    float held = 0.0f;
    Fold current = Fold::Mean;
    int weighed = 0; ///< frames of the current run
    float runLeft = 0.0f, runRight = 0.0f, runCross = 0.0f;
    float energyLeft = 0.0f, energyRight = 0.0f, energyCross = 0.0f;
    float mostOfLate = 0.0f; ///< the most that a run has brought, falling by `keptOfMostPerRun` a run
    int runsSinceRise = arrivalRuns; ///< runs since the last silence or rise, up to `arrivalRuns`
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
