/*
 * Holds a float array either on the heap, when small, or in reserved address space that is
 * committed from the front as needed. No flag records which: `fitsHeap` derives it from the
 * reserved count each time, so pointer and count must change together.
 */
#include "core/CommittedBlock.h"

#include "platform/System.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <new>
#include <utility>

namespace bt6::core {
namespace {

// With four-byte floats, 16383 still fit the heap and 16384, being 65536 bytes, do not.
constexpr bool fitsHeap(std::size_t count)
{
    constexpr std::size_t largestHeapBytes = 65535;
    return count * sizeof(float) <= largestHeapBytes;
}

} // namespace

CommittedBlock::CommittedBlock(CommittedBlock&& other) noexcept
{
    *this = std::move(other);
}

CommittedBlock& CommittedBlock::operator=(CommittedBlock&& other) noexcept
{
    if (this != &other) {
        release();
        floats = std::exchange(other.floats, nullptr);
        reservedCount = std::exchange(other.reservedCount, 0);
        committedCount = std::exchange(other.committedCount, 0);
    }
    return *this;
}

void CommittedBlock::allocate(std::size_t count)
{
    release();
    if (count == 0)
        return;
    if (count > std::numeric_limits<std::uint32_t>::max())
        throw std::bad_array_new_length();

    // The trailing parentheses zero the heap array, matching what committed pages read as.
    floats = fitsHeap(count) ? new (std::nothrow) float[count]()
                             : static_cast<float*>(platform::reserveAddressSpace(count * sizeof(float)));
    if (!floats)
        throw std::bad_array_new_length();
    reservedCount = count;
    committedCount = fitsHeap(count) ? count : 0;
}

bool CommittedBlock::commit(std::size_t count) noexcept
{
    count = std::min(count, reservedCount);
    if (count <= committedCount)
        return true;
    if (!platform::commitAddressSpace(floats, count * sizeof(float)))
        return false;
    committedCount = count;
    return true;
}

void CommittedBlock::decommit() noexcept
{
    if (fitsHeap(reservedCount))
        return;
    platform::decommitAddressSpace(floats, committedCount * sizeof(float));
    committedCount = 0;
}

void CommittedBlock::release() noexcept
{
    // An empty block takes the heap branch, where deleting null does nothing, so releasing twice
    // is harmless.
    if (fitsHeap(reservedCount))
        delete[] floats;
    else
        platform::releaseAddressSpace(floats, reservedCount * sizeof(float));
    floats = nullptr;
    reservedCount = committedCount = 0;
}

} // namespace bt6::core
