/*
 * Applies the duck, two gain ramps and the dry signal's shares to a lane's block, then adds a
 * fading tail. The final frame is kept in `last`, from which a later call starts the tail when the
 * instrument has gone.
 */
#include "engine/mix/LaneChannel.h"

#include "engine/Ramps.h"

#include <utility>

namespace bt6::engine {
namespace {

bool restsAtAnEnd(const dsp::LinearRamp& ramp) noexcept
{
    return ramp.restsAt(0.0f) || ramp.restsAt(1.0f);
}

} // namespace

void LaneChannel::prepare(double sampleRate) noexcept
{
    *this = {};
    muteRamp = outRamp = restingRamp(1.0f, sampleRate);
    tailLength = framesIn(switchSeconds, sampleRate);
}

LaneChannel::Share LaneChannel::shape(StereoSpan block, bool hasInstrument, bool fed, bool auditioned,
                                      std::span<const float> dryShares, bool silent) noexcept
{
    // The exchange comes first, so that `hadInstrument` is updated whatever the other tests give.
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
        // The duck's gains and the dry signal's shares are never below 0, and a resting ramp clears the block or
        // leaves it alone; a moving one is not followed.
        silent = silent && restsAtAnEnd(muteRamp) && restsAtAnEnd(outRamp);
        // `silent` is settled before this, since a ramp that moves in this block may be at rest
        // after it.
        applyRamp(muteRamp, block);
        applyRamp(outRamp, block);
        if (!dryShares.empty())
            block.scale([dryShares](std::size_t i) { return 1.0f - dryShares[i]; });
    } else if (tailLeft > 0) {
        block.clear();
        silent = false;
    } else {
        last = {};
        return Share::None;
    }
    // Tested before `addTail`, which may count `tailLeft` down to 0 in a block it has written to.
    silent = silent && tailLeft == 0;
    addTail(block);
    // Taken after the tail, so an instrument removed again during a fade leaves from the level
    // reached.
    last = {block.left.back(), block.right.back()};
    return silent ? Share::Silence : Share::Signal;
}

void LaneChannel::addTail(StereoSpan block) noexcept
{
    for (std::size_t i = 0; i < block.size() && tailLeft > 0; ++i, --tailLeft) {
        // A tail of 4 frames gets 1, 0.75, 0.5 and 0.25 of the kept frame.
        const float gain = static_cast<float>(tailLeft) / static_cast<float>(tailLength);
        block.left[i] += gain * tail.left;
        block.right[i] += gain * tail.right;
    }
}

} // namespace bt6::engine
