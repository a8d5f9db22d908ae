#pragma once

#include "core/CommittedBlock.h"
#include "dsp/detect/TrackerRecords.h"
#include "platform/Pages.h"

namespace bt6::core {

/// The latest capture windows, each under a serial number by which a hit refers to its audio without owning it.
/// It takes memory only as it fills. The windows live in an address range of their own, so that a ring that fills
/// over hours leaves no trail of small blocks through the heap that would keep the memory freed around them. One
/// thread at a time.
class SerialRing {
public:
    /// `dsp::captureLength` samples, valid until their slot is used again; empty for none.
    using Window = std::span<const float>;

    static constexpr std::size_t windowBytes = dsp::captureLength * sizeof(float);
    static constexpr std::size_t defaultCapacity = (256 << 20) / windowBytes;

    SerialRing() = default;
    explicit SerialRing(std::size_t slotCount) : slotLimit(slotCount > 0 ? slotCount : 1) {}

    /// Overwrites the oldest window when full. `window` may be one of the ring's own. The serial is never 0.
    std::uint32_t push(int lane, std::int64_t position, Window window);

    bool contains(std::uint32_t serial) const noexcept { return find(serial) != nullptr; }
    Window windowOf(std::uint32_t serial) const noexcept;

    /// Checked against the hit that it was stored for, so that an old serial never gives another hit's audio.
    Window matchingWindow(std::uint32_t serial, int lane, std::int64_t position) const noexcept;

    /// Tells apart the pushes into all rings of the process. 0 where `matchingWindow` is empty.
    std::uint64_t stampOf(std::uint32_t serial, int lane, std::int64_t position) const noexcept;

    /// Whether a hit's `captureSerial` still names its window.
    bool holdsWindowOf(const auto& hit) const noexcept
    {
        return stampOf(hit.captureSerial, hit.lane, hit.position) != 0;
    }

    /// Follows a hit into another lane.
    void relabel(std::uint32_t serial, int lane) noexcept;

    std::size_t capacity() const noexcept { return slotLimit; }
    std::uint64_t pushCount() const noexcept { return pushes; }
    /// The slots that have held a window, at most the capacity: what the ring costs is this many windows.
    std::size_t filledSlots() const noexcept { return slots.size(); }

private:
    struct Slot {
        std::uint32_t serial = 0;
        int lane = 0;
        std::int64_t position = 0;
        std::uint64_t stamp = 0;
    };

    std::size_t indexOf(std::uint32_t serial) const noexcept { return (serial - 1) % slotLimit; }
    const Slot* find(std::uint32_t serial) const noexcept;
    std::span<float> samplesAt(std::size_t index) noexcept;
    std::span<const float> samplesAt(std::size_t index) const noexcept;
    void growTo(std::size_t slotCount);

    std::size_t slotLimit = defaultCapacity;
    platform::PagedVector<Slot> slots;
    core::CommittedBlock windows; ///< reserved for every slot at the first push; growing it moves no window
    std::uint32_t nextSerial = 1;
    std::uint64_t pushes = 0;
};

} // namespace bt6::core
