#include "engine/mix/LaneChannel.h"

#include "engine/Ramps.h"

#include <utility>

namespace bt6::engine {

void LaneChannel::prepare(double sampleRate) noexcept
{
    *this = {};
    muteRamp = outRamp = restingRamp(1.0f, sampleRate);
    tailLength = framesIn(switchSeconds, sampleRate);
}

bool LaneChannel::process(StereoSpan block, bool hasInstrument, bool fed, bool auditioned,
                          std::span<const float> dryShares) noexcept
{
    if (std::exchange(hadInstrument, hasInstrument) && !hasInstrument && (last.left != 0.0f || last.right != 0.0f)) {
        tail = last;
        tailLeft = tailLength;
    }

    const bool active = hasInstrument && fed;
    if (active && !auditioned)
        duck.apply(block);
    else
        duck.advance(block.frames());

    if (active) {
        applyRamp(muteRamp, block);
        applyRamp(outRamp, block);
        if (!dryShares.empty())
            block.scale([dryShares](std::size_t i) { return 1.0f - dryShares[i]; });
    } else if (tailLeft > 0) {
        block.clear();
    } else {
        last = {};
        return false;
    }
    addTail(block);
    last = {block.left.back(), block.right.back()};
    return true;
}

void LaneChannel::addTail(StereoSpan block) noexcept
{
    for (std::size_t i = 0; i < block.size() && tailLeft > 0; ++i, --tailLeft) {
        const float gain = static_cast<float>(tailLeft) / static_cast<float>(tailLength);
        block.left[i] += gain * tail.left;
        block.right[i] += gain * tail.right;
    }
}

} // namespace bt6::engine
