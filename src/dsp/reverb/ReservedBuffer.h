#pragma once

#include <cstddef>

namespace bt6::reverb {

/// Zeroed floats at a fixed address that cost only address space until they are committed.
/// One thread may commit more while another works in the part committed earlier.
class ReservedBuffer {
public:
    ReservedBuffer() = default;
    ReservedBuffer(const ReservedBuffer&) = delete;
    ReservedBuffer& operator=(const ReservedBuffer&) = delete;
    ~ReservedBuffer() { release(); }

    /// Drops the contents and reserves room for `count` floats. Throws `std::bad_alloc`.
    void allocate(std::size_t count);

    /// Makes the first `count` floats usable; false when the system has no memory for them.
    [[nodiscard]] bool ensureCommitted(std::size_t count) noexcept;

    void release() noexcept;

    float* data() noexcept { return floats; }
    const float* data() const noexcept { return floats; }

private:
    float* floats = nullptr;
    std::size_t capacity = 0;
    std::size_t committed = 0;
};

} // namespace bt6::reverb
