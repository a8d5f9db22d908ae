#pragma once

#include <cstddef>
#include <span>

namespace bt6::core {

/// A float array sized for the worst case that takes memory only as far as it is committed.
///
/// Committed floats read as zero until written; touching the others faults. Not synchronised: allocate and commit
/// before another thread uses that part, and never on the audio thread.
class CommittedBlock {
public:
    CommittedBlock() = default;
    CommittedBlock(CommittedBlock&& other) noexcept;
    CommittedBlock& operator=(CommittedBlock&& other) noexcept;
    ~CommittedBlock() { release(); }

    /// Starts over with room for `count` floats; a small array is committed at once.
    /// Throws `std::bad_array_new_length` when there is no such room.
    void allocate(std::size_t count);

    /// Makes the first `count` floats usable, at most the capacity. The committed part never shrinks.
    bool commit(std::size_t count) noexcept;

    /// Gives the committed pages back while keeping the room: the block reads as zero once committed again. A small
    /// array stays as it is.
    void decommit() noexcept;

    void release() noexcept;

    float* data() noexcept { return floats; }
    const float* data() const noexcept { return floats; }
    std::span<float> usable() noexcept { return {floats, committedCount}; }
    std::size_t capacity() const noexcept { return reservedCount; }
    std::size_t committed() const noexcept { return committedCount; }

private:
    float* floats = nullptr;
    std::size_t reservedCount = 0;
    std::size_t committedCount = 0;
};

} // namespace bt6::core
