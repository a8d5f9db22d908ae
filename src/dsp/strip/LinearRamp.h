#pragma once

#include <span>

namespace bt6::dsp {

/// A gain that moves to its target in a straight line and lands on it exactly.
class LinearRamp {
public:
    LinearRamp() = default;
    explicit LinearRamp(float initial) noexcept : gain(initial), goal(initial) {}

    /// The length of later moves, at least one sample.
    void setLength(int samples) noexcept { rampLength = samples > 1 ? samples : 1; }

    /// Starts a move from the gain in force, unless `value` is the target already.
    void setTarget(float value) noexcept
    {
        if (value == goal)
            return;
        goal = value;
        remaining = rampLength;
        step = (goal - gain) / static_cast<float>(rampLength);
    }

    void snapTo(float value) noexcept
    {
        gain = goal = value;
        step = 0.0f;
        remaining = 0;
    }

    /// Advances by one sample and returns that sample's gain.
    float next() noexcept
    {
        if (remaining > 0)
            gain = --remaining == 0 ? goal : gain + step;
        return gain;
    }

    /// Multiplies a block by the gain as it advances.
    void apply(std::span<float> block) noexcept
    {
        for (; remaining > 0 && !block.empty(); block = block.subspan(1))
            block.front() *= next();
        if (const float settled = gain; settled != 1.0f)
            for (float& sample : block)
                sample *= settled;
    }

    float current() const noexcept { return gain; }
    float target() const noexcept { return goal; }
    bool isMoving() const noexcept { return remaining > 0; }
    bool restsAt(float value) const noexcept { return remaining == 0 && gain == value; }

    bool operator==(const LinearRamp&) const = default;

private:
    float gain = 1.0f;
    float goal = 1.0f;
    float step = 0.0f;
    int rampLength = 64;
    int remaining = 0;
};

} // namespace bt6::dsp
