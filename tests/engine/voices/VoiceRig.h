/*
 * Drives a VoiceBank the way a host would, block after block, for the tests of voices and
 * streaming. A test sets the public fields, calls render() and reads `left` and `right`; position
 * and voices carry on from one call to the next.
 */
#pragma once

#include "engine/voices/VoiceBank.h"
#include "support/AllocationGuard.h"
#include "support/SignalInstrument.h"

namespace bt6::engine {

inline HitRecord hitAt(int offset, float level = 1.0f, int sample = 1)
{
    // Level and velocity start out equal; tests that need them apart change the record afterwards.
    HitRecord hit{.blockOffset = offset, .hitPos = offset, .playPos = offset, .level = level, .velocity = level};
    hit.pick.sampleId = sample;
    return hit;
}

/// A bank of voices at 44.1 kHz, rendered in blocks.
struct VoiceRig {
    explicit VoiceRig(const Instrument& played, int blockSize = 128, int stretchers = 8)
        : instrument(&played), block(blockSize)
    {
        bank.prepare({.blockSize = blockSize, .stretcherCount = stretchers});
    }

    /// Fills `left` and `right` and returns the former. The hits' offsets count from the first frame.
    const test::Signal& render(int frames, std::vector<HitRecord> hits = {})
    {
        left.resize(static_cast<std::size_t>(frames));
        right.resize(left.size());
        // Read after the buffers have grown, so that only what the bank allocates while rendering
        // is counted.
        const std::size_t callsBefore = test::allocatorCalls;
        auto next = hits.begin();
        for (int at = 0; at < frames; at += block) {
            const auto count = static_cast<std::size_t>(std::min(block, frames - at));
            const auto first = next;
            // Offsets become relative to the block: 4050 turns into 50 in the block at 4000. Hits
            // have to be sorted by offset, as the loop stops at the first one beyond the block.
            for (; next != hits.end() && next->blockOffset < at + block; ++next)
                next->blockOffset -= at;
            bank.render({instrument, params, inputInverted}, {first, next}, position, {&left[at], count},
                        {&right[at], count});
            position += static_cast<std::int64_t>(count);
        }
        allocations += test::allocatorCalls - callsBefore;
        return left;
    }

    // Not owned, and has to outlive the rig's use of it. A test may set it to null between
    // renders.
    const Instrument* instrument;
    int block;
    DetectParams params;
    bool inputInverted = false;
    VoiceBank bank;
    std::int64_t position = 0;
    test::Signal left, right;
    std::size_t allocations = 0;
};

} // namespace bt6::engine
