/*
 * Scales blocks by a gain that ramps to a floor, holds and ramps back. `arm` notes a start frame,
 * and `run` turns it into a stage and a countdown that `nextPercent` steps through. `apply` and
 * `advance` share that loop, so a duck takes equally long with or without a signal.
 */
#include "engine/mix/DuckEnvelope.h"

#include <algorithm>
#include <cmath>

namespace bt6::engine {
namespace {

constexpr double referenceRate = 44100.0;
constexpr float rampShare = 0.25f;
constexpr int fullPercent = 100;

int rounded(float value) noexcept
{
    return static_cast<int>(std::lround(value));
}

} // namespace

void DuckEnvelope::configure(const DuckParams& params, double sampleRate) noexcept
{
    const float frames = static_cast<float>(sampleRate / referenceRate) * std::max(params.length, 1.0f);
    // A length of 6000 at 88200 Hz holds for 12000 frames, with 3000 for each ramp. At least 1
    // keeps the division in `rampPercent` valid.
    hold = std::max(1, rounded(frames));
    ramp = std::max(1, rounded(frames * rampShare));
    floorPercent = rounded(params.gain * fullPercent);
}

void DuckEnvelope::reset() noexcept
{
    stage = Stage::Idle;
    countdown = 0;
    trigger = -1;
}

void DuckEnvelope::arm(int offset) noexcept
{
    // Of several hits before the start, the earliest wins.
    if (stage == Stage::Idle && (trigger < 0 || offset < trigger))
        trigger = offset;
}

template <typename Sink>
void DuckEnvelope::run(int frames, Sink sink) noexcept
{
    for (int i = 0; i < frames && isBusy(); ++i) {
        if (i == trigger) {
            stage = Stage::Down;
            countdown = ramp;
            trigger = -1;
        }
        // With a floor of 30, a ramp value of 80 gives 110, clamped to 100, so the gain drops only
        // once the ramp is below 70.
        if (stage != Stage::Idle)
            sink(static_cast<std::size_t>(i), std::clamp(nextPercent() + floorPercent, 0, fullPercent));
    }
    // A start beyond this block is carried over: 700 in a block of 512 becomes 188.
    if (trigger >= frames)
        trigger -= frames;
}

void DuckEnvelope::apply(StereoSpan block) noexcept
{
    run(block.frames(), [block](std::size_t i, int percent) {
        const float gain = static_cast<float>(percent) / fullPercent;
        block.left[i] *= gain;
        block.right[i] *= gain;
    });
}

void DuckEnvelope::advance(int frames) noexcept
{
    run(frames, [](std::size_t, int) {});
}

int DuckEnvelope::nextPercent() noexcept
{
    // Counting first makes a ramp of 4 give 75, 50, 25, 0 going down and 25, 50, 75, 100 going up.
    --countdown;
    const int percent = stage == Stage::Down ? rampPercent(countdown) //
                        : stage == Stage::Up ? rampPercent(ramp - countdown)
                                             : 0;
    if (countdown <= 0) {
        countdown = stage == Stage::Down ? hold : ramp;
        stage = stage == Stage::Down ? Stage::Hold : stage == Stage::Hold ? Stage::Up : Stage::Idle;
    }
    return percent;
}

int DuckEnvelope::rampPercent(int step) const noexcept
{
    return rounded(static_cast<float>(step) / static_cast<float>(ramp) * fullPercent);
}

} // namespace bt6::engine
