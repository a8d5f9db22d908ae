/*
 * Copies the input into its own buffer and lets one level follower for each channel work on that
 * copy, so the caller's samples stay untouched.
 */
#include "engine/RestingInput.h"

namespace bt6::engine {

void RestingInput::prepare(double sampleRate, int blockSize)
{
    for (auto& level : levels)
        level.prepare(static_cast<float>(sampleRate));
    capacity = blockSize;
    copy.resize(blockSize);
    reset();
}

void RestingInput::reset() noexcept
{
    for (auto& level : levels)
        level.reset();
    afterSilence = {true, true};
}

ConstStereoSpan RestingInput::process(ConstStereoSpan input) noexcept
{
    if (input.empty() || input.frames() > capacity)
        return input;
    const auto out = copy.first(input.frames());
    out.copyFrom(input);
    const std::array channels{out.left, out.right};
    const std::array heard{input.left, input.right};
    for (std::size_t channel = 0; channel < channels.size(); ++channel) {
        // The flag describes the sample before this block, so it is renewed afterwards, and from
        // the untouched input because `process` may have changed the copy.
        levels[channel].process(channels[channel], afterSilence[channel]);
        afterSilence[channel] = heard[channel].back() == 0.0f;
    }
    return out;
}

} // namespace bt6::engine
