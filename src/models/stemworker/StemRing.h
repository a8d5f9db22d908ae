#pragma once

#include "core/CommittedBlock.h"

#include <atomic>

namespace bt6::kitsense {

/// Stereo frames from one producing thread to one consuming thread, in memory that is taken only once it is needed.
class StemRing {
public:
    /// While no other thread uses the ring. Throws when there is no such room.
    void allocate(int capacityFrames);
    bool commit() noexcept { return block.commit(block.capacity()); }
    void clear() noexcept { readIndex = writeIndex = 0; }

    int capacity() const noexcept { return frames; }
    std::size_t bytes() const noexcept { return block.capacity() * sizeof(float); }
    int used() const noexcept { return (writeIndex - readIndex + frames) % frames; }
    int room() const noexcept { return frames - used() - 1; }

    /// Producer; `count` is at most `room()`. Successive samples lie `stride` floats apart. A null `left` writes
    /// silence, and a null `right` repeats the left.
    void write(const float* left, const float* right, int stride, int count) noexcept;

    /// Consumer; `count` is at most `used()`. Copies the oldest frames and leaves them in place. `right` may be null.
    void peek(float* left, float* right, int stride, int count) const noexcept;
    void consume(int count) noexcept { readIndex = (readIndex + count) % frames; }

    /// Where the producer writes next.
    int writePosition() const noexcept { return writeIndex; }
    /// Consumer; drops the frames written before `position`, a `writePosition` of the producer's.
    void consumeUntil(int position) noexcept
    {
        const int count = (position - readIndex + frames) % frames;
        if (count <= used())
            consume(count);
    }

private:
    core::CommittedBlock block;
    int frames = 1;
    std::atomic<int> readIndex{0};
    std::atomic<int> writeIndex{0};
};

} // namespace bt6::kitsense
