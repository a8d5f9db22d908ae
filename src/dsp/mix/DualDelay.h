#pragma once

#include "dsp/mix/DelayLine.h"

#include <algorithm>

namespace bt6::dsp {

/// A stereo pair of delay lines with one delay. Only `setCapacity` allocates.
class DualDelay {
public:
    /// Allows delays of up to `largestDelay` samples, sets the delay and clears both lines.
    void setCapacity(std::int64_t largestDelay, std::int64_t delay)
    {
        limit = std::max<std::int64_t>(largestDelay, 0);
        left.setCapacity(limit + 1);
        right.setCapacity(limit + 1);
        setDelay(delay);
    }

    /// Limited to 0..capacity().
    void setDelay(std::int64_t delay) noexcept
    {
        left.setDelay(std::min(delay, limit));
        right.setDelay(std::min(delay, limit));
    }

    /// Allocates, and clears both lines, only if the delay is beyond the capacity.
    void setDelayGrowing(std::int64_t delay)
    {
        if (delay > limit)
            setCapacity(delay, delay);
        setDelay(delay);
    }

    std::int64_t delay() const noexcept { return left.delay(); }
    std::int64_t capacity() const noexcept { return limit; }

    void clear() noexcept
    {
        left.clear();
        right.clear();
    }

    /// Each output may be its own input.
    void process(std::span<const float> leftIn, std::span<const float> rightIn, std::span<float> leftOut,
                 std::span<float> rightOut) noexcept
    {
        left.process(leftIn, leftOut);
        right.process(rightIn, rightOut);
    }

    /// Writes without reading, which keeps both lines current while their output is not wanted.
    void push(std::span<const float> leftIn, std::span<const float> rightIn) noexcept
    {
        left.push(leftIn);
        right.push(rightIn);
    }

    /// As `process` with inputs of +0. True when both outputs are known to be +0.
    bool processSilence(std::span<float> leftOut, std::span<float> rightOut) noexcept
    {
        const bool leftSilent = left.processSilence(leftOut);
        return right.processSilence(rightOut) && leftSilent;
    }

    /// As `processSilence`, for outputs of which the first `zeroFrames` frames still hold the +0 that this wrote
    /// there, which it counts on. Those are left alone while both lines hold only +0.
    bool processSilence(std::span<float> leftOut, std::span<float> rightOut, std::int64_t& zeroFrames) noexcept
    {
        const auto frames = std::ssize(leftOut);
        // Both lines are written alike, +0 or not, so they are clear together.
        if (zeroFrames >= frames && left.isClear()) {
            left.skipSilence(frames);
            right.skipSilence(frames);
            return true;
        }
        const bool silent = processSilence(leftOut, rightOut);
        zeroFrames = silent ? frames : 0;
        return silent;
    }

private:
    DelayLine left;
    DelayLine right;
    std::int64_t limit = 0;
};

} // namespace bt6::dsp
