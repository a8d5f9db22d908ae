#include "map/windows/SerialRing.h"

#include <algorithm>
#include <atomic>
#include <limits>

namespace bt6::core {

std::uint32_t SerialRing::push(int lane, std::int64_t position, Window window)
{
    static std::atomic<std::uint64_t> nextStamp{1};

    const auto serial = nextSerial;
    const auto index = indexOf(serial);
    if (index >= slots.size())
        slots.resize(index + 1);

    Slot pushed{serial, lane, position, nextStamp++};
    std::copy_n(window.begin(), std::min(window.size(), pushed.samples.size()), pushed.samples.begin());
    slots[index] = pushed;
    nextSerial = serial == std::numeric_limits<std::uint32_t>::max() ? 1 : serial + 1;
    ++pushes;
    return serial;
}

const SerialRing::Slot* SerialRing::find(std::uint32_t serial) const noexcept
{
    const auto index = indexOf(serial);
    return serial != 0 && index < slots.size() && slots[index].serial == serial ? &slots[index] : nullptr;
}

SerialRing::Window SerialRing::windowOf(std::uint32_t serial) const noexcept
{
    const Slot* slot = find(serial);
    return slot ? Window(slot->samples) : Window();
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

void SerialRing::relabel(std::uint32_t serial, int lane) noexcept
{
    if (contains(serial))
        slots[indexOf(serial)].lane = lane;
}

} // namespace bt6::core
