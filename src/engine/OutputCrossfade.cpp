/*
 * Keeps one position between the main output and the hosted instrument and turns it into two gains
 * for each frame. `setTarget` starts a glide, and `mixInto` advances it frame by frame, writing
 * the blend over the main buffers.
 */
#include "engine/OutputCrossfade.h"

#include <algorithm>
#include <cmath>

namespace bt6::engine {

OutputCrossfade::Gains OutputCrossfade::gainsAt(float position) noexcept
{
    // The ends are spelled out because the cosine at the rounded quarter turn is not exactly 0,
    // and `mixInto` compares the settled gains with 0.
    if (position <= 0.0f)
        return {1.0f, 0.0f};
    if (position >= 1.0f)
        return {0.0f, 1.0f};
    // Position 0.5 gives both gains about 0.707, whose squares add up to 1.
    const float angle = position * 1.5707964f;
    return {std::cos(angle), std::sin(angle)};
}

void OutputCrossfade::setTarget(float target, int glideSamples) noexcept
{
    if (target == position.target())
        return;
    if (glideSamples <= 0 || target == position.current()) {
        position.snapTo(target);
        return;
    }
    position.setLength(glideSamples);
    position.setTarget(target);
}

void OutputCrossfade::mixInto(std::span<float> mainLeft, std::span<float> mainRight, std::span<const float> hostedLeft,
                              std::span<const float> hostedRight) noexcept
{
    const auto mixFrame = [&](std::size_t i, Gains gains) {
        mainLeft[i] = gains.hosted * hostedLeft[i] + gains.main * mainLeft[i];
        mainRight[i] = gains.hosted * hostedRight[i] + gains.main * mainRight[i];
    };

    std::size_t i = 0;
    for (; i < mainLeft.size() && position.isMoving(); ++i)
        mixFrame(i, gainsAt(position.next()));

    // The glide may end inside the block; `i` then stands at the first settled frame.
    const Gains settled = gainsAt(position.current());
    if (settled.main == 0.0f) {
        std::copy_n(hostedLeft.data() + i, mainLeft.size() - i, mainLeft.data() + i);
        std::copy_n(hostedRight.data() + i, mainLeft.size() - i, mainRight.data() + i);
    } else if (settled.hosted != 0.0f) {
        for (; i < mainLeft.size(); ++i)
            mixFrame(i, settled);
    }
}

} // namespace bt6::engine
