/*
 * Keeps interleaved stereo frames in a circular block, where write advances only writeIndex and
 * consume only readIndex, so the two threads need no lock.
 */
#include "models/stemworker/StemRing.h"

namespace bt6::kitsense {

void StemRing::allocate(int capacityFrames)
{
    clear();
    // Should the allocation throw, a size of 1 leaves a ring with no room and nothing to read.
    frames = 1;
    block.allocate(2 * static_cast<std::size_t>(capacityFrames));
    frames = capacityFrames;
}

void StemRing::write(const float* left, const float* right, int stride, int count) noexcept
{
    static constexpr float silence = 0.0f;
    if (left == nullptr) {
        left = right = &silence;
        stride = 0;
    } else if (right == nullptr) {
        right = left;
    }

    float* samples = block.data();
    int at = writeIndex;
    for (int i = 0; i < count; ++i) {
        samples[2 * at] = left[i * stride];
        samples[2 * at + 1] = right[i * stride];
        at = at + 1 < frames ? at + 1 : 0;
    }
    // Moved on only after the samples are stored, so the consumer does not count frames that are
    // not there yet.
    writeIndex = at;
}

void StemRing::peek(float* left, float* right, int stride, int count) const noexcept
{
    const float* samples = block.data();
    int at = readIndex;
    for (int i = 0; i < count; ++i) {
        left[i * stride] = samples[2 * at];
        if (right != nullptr)
            right[i * stride] = samples[2 * at + 1];
        at = at + 1 < frames ? at + 1 : 0;
    }
}

} // namespace bt6::kitsense
