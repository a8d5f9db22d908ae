/*
 * Keeps the newest samples in a ring and reads them back a set distance behind the write position.
 * Positions count up without wrapping, and a mask turns them into slots. Two further counters
 * track silence: where readable history starts, and how long a run of zeros ends the input, which
 * lets silent blocks skip the ring.
 */
#include "dsp/mix/DelayLine.h"

#include <algorithm>
#include <bit>

namespace bt6::dsp {

void DelayLine::setCapacity(std::int64_t samples)
{
    // The mask needs a power of two: 5 samples give 8 slots and delays up to 7.
    ring.assign(std::bit_ceil(static_cast<std::size_t>(std::max<std::int64_t>(samples, 2))), 0.0f);
    slots = std::ssize(ring);
    written = 0;
    silentBefore = 0;
    zerosWritten = slots;
    setDelay(delaySamples);
}

void DelayLine::setDelay(std::int64_t samples) noexcept
{
    delaySamples = std::clamp<std::int64_t>(samples, 0, maxDelay());
}

void DelayLine::clear() noexcept
{
    silentBefore = written;
    zerosWritten = slots;
}

void DelayLine::processRuns(std::span<const float> input, std::span<float> output) noexcept
{
    const std::int64_t mask = maxDelay();
    while (!input.empty()) {
        // A longer chunk would overwrite samples that are still to be read.
        const std::size_t count = std::min<std::size_t>(input.size(), ring.size() - delaySamples);
        // Cleared at 100 with a delay of 5, a block of 8 reads from 95: five zeros, then three
        // samples.
        const std::int64_t readIndex = written - delaySamples;
        // The samples from before the clear come out as +0; the rest are read from their slots.
        const auto silent = readIndex >= silentBefore
                                ? std::size_t{0}
                                : static_cast<std::size_t>(std::min<std::int64_t>(silentBefore - readIndex,
                                                                                  static_cast<std::int64_t>(count)));
        const std::size_t readSlot = (readIndex + silent) & mask;
        const std::size_t beforeWrap = std::min(count - silent, ring.size() - readSlot);
        // Pushing first lets a delay of 0 return this very input, and reads the input before the
        // output, perhaps the same buffer, is overwritten.
        push(input.first(count));
        auto heard = output.begin();
        if (silent > 0)
            heard = std::fill_n(heard, silent, 0.0f);
        std::copy_n(ring.begin(), count - silent - beforeWrap, std::copy_n(ring.begin() + readSlot, beforeWrap, heard));
        input = input.subspan(count);
        output = output.subspan(count);
    }
}

bool DelayLine::processSilence(std::span<float> output) noexcept
{
    std::ranges::fill(output, 0.0f);
    const auto count = std::ssize(output);
    if (!isClear()) {
        // push sets the count to 0, so it is saved here and restored below. From a full line of 8
        // slots, blocks of 4 return false twice, then true.
        const std::int64_t zerosBefore = zerosWritten;
        process(output, output);
        zerosWritten = zerosBefore + count;
        return false;
    }
    skipSilence(count);
    return true;
}

void DelayLine::push(std::span<const float> input) noexcept
{
    zerosWritten = 0;
    while (!input.empty()) {
        const std::size_t slot = written & maxDelay();
        const std::size_t count = std::min(input.size(), ring.size() - slot);
        std::copy_n(input.begin(), count, ring.begin() + slot);
        written += static_cast<std::int64_t>(count);
        input = input.subspan(count);
    }
}

} // namespace bt6::dsp
