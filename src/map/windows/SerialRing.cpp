/*
 * Stores capture windows in a ring of slots and finds them again by serial number. The serial
 * determines the slot, and the slot remembers which serial, lane and position it holds, so a
 * lookup fails once the window has been overwritten. Slots are added one by one until the limit is
 * reached; after that, pushes reuse the oldest.
 */
#include "map/windows/SerialRing.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>
#include <new>

namespace bt6::core {
namespace {

/// Windows are made usable this many at a time; the system only gives them memory once they are written.
constexpr std::size_t windowsPerCommit = 128;

} // namespace

std::uint32_t SerialRing::push(int lane, std::int64_t position, Window window)
{
    // Shared by all rings, hence atomic although each ring is used by one thread at a time. It
    // starts at 1 because 0 means no window.
    static std::atomic<std::uint64_t> nextStamp{1};

    const auto serial = nextSerial;
    const auto index = indexOf(serial);
    if (index >= slots.size())
        growTo(index + 1);

    // The window may be the slot's own, or another slot's.
    const auto samples = samplesAt(index);
    const auto copied = std::min(window.size(), samples.size());
    if (copied > 0)
        std::memmove(samples.data(), window.data(), copied * sizeof(float));
    std::fill(samples.begin() + static_cast<std::ptrdiff_t>(copied), samples.end(), 0.0f);
    slots[index] = {serial, lane, position, nextStamp++};
    // Skips 0 when the numbers wrap, since 0 stands for no window.
    nextSerial = serial == std::numeric_limits<std::uint32_t>::max() ? 1 : serial + 1;
    ++pushes;
    return serial;
}

void SerialRing::growTo(std::size_t slotCount)
{
    if (windows.capacity() == 0)
        windows.allocate(slotLimit * dsp::captureLength);
    // Rounds up to whole steps: 1 slot commits 128, 129 commit 256, but never more than the limit.
    const auto committedSlots =
        std::min(slotLimit, (slotCount + windowsPerCommit - 1) / windowsPerCommit * windowsPerCommit);
    // Fails before the slots grow and before a serial is used up, so the ring keeps its earlier
    // windows.
    if (!windows.commit(committedSlots * dsp::captureLength))
        throw std::bad_alloc();
    slots.resize(slotCount);
}

std::span<float> SerialRing::samplesAt(std::size_t index) noexcept
{
    return std::span(windows.data() + index * dsp::captureLength, dsp::captureLength);
}

std::span<const float> SerialRing::samplesAt(std::size_t index) const noexcept
{
    return std::span(windows.data() + index * dsp::captureLength, dsp::captureLength);
}

const SerialRing::Slot* SerialRing::find(std::uint32_t serial) const noexcept
{
    const auto index = indexOf(serial);
    // With 4 slots, serials 1 and 5 share slot 0; comparing the serial tells them apart.
    return serial != 0 && index < slots.size() && slots[index].serial == serial ? &slots[index] : nullptr;
}

SerialRing::Window SerialRing::windowOf(std::uint32_t serial) const noexcept
{
    const Slot* slot = find(serial);
    return slot ? Window(samplesAt(static_cast<std::size_t>(slot - slots.data()))) : Window();
}

SerialRing::Window SerialRing::matchingWindow(std::uint32_t serial, int lane, std::int64_t position) const noexcept
{
    return stampOf(serial, lane, position) != 0 ? windowOf(serial) : Window();
}

std::uint64_t SerialRing::stampOf(std::uint32_t serial, int lane, std::int64_t position) const noexcept
{
    const Slot* slot = find(serial);
    return slot && slot->lane == lane && slot->position == position ? slot->stamp : 0;
}

// Without the new lane, the hit's lookups would no longer find its window. The stamp stays the
// same, as the audio does.
void SerialRing::relabel(std::uint32_t serial, int lane) noexcept
{
    if (contains(serial))
        slots[indexOf(serial)].lane = lane;
}

} // namespace bt6::core
