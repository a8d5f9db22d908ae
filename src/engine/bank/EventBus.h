#pragma once

#include "core/FixedList.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

namespace bt6::engine {

/// A hit, as one plug-in instance tells it to the others.
struct BusEvent {
    std::uint32_t instanceId = 0;
    std::uint8_t lane = 0;
    std::uint8_t group = 0;
    float level = 0.0f;
    std::int64_t position = -1; ///< on the host's timeline
};

/// Carries hits between the instances in one process, for ducking and bleed suppression. Any number of audio
/// threads publish and read at once, without locks.
class EventBus {
public:
    static constexpr std::uint64_t slotCount = 256;
    using Events = core::FixedList<BusEvent, 32>;

    /// One instance's place in the stream of events.
    struct Cursor {
        std::uint64_t next = 0;
        std::uint64_t missed = 0;
    };

    /// Not the audio thread. The bus of this process. It lives as long as someone holds it.
    static std::shared_ptr<EventBus> shared();

    /// A number that no other instance on this bus has; never 0.
    std::uint32_t newInstanceId() noexcept { return ++instanceCount; }

    void publish(const BusEvent& event) noexcept;

    /// Appends what other instances than `ownId` have published since the last call, as far as `out` has room.
    void read(Cursor& cursor, std::uint32_t ownId, Events& out) const noexcept;

    /// Leaves everything published so far unread.
    void skipToEnd(Cursor& cursor) const noexcept { cursor.next = writeCount.load(); }

private:
    /// Holds event n while `claim` and `commit` both read n + 1.
    struct Slot {
        std::atomic<std::uint64_t> claim{0};
        std::atomic<std::uint64_t> commit{0};
        std::atomic<std::uint32_t> instanceId{0};
        std::atomic<std::uint8_t> lane{0};
        std::atomic<std::uint8_t> group{0};
        std::atomic<float> level{0.0f};
        std::atomic<std::int64_t> position{0};
    };

    alignas(64) std::atomic<std::uint64_t> writeCount{0};
    alignas(64) std::atomic<std::uint32_t> instanceCount{0};
    std::atomic<std::uint64_t> dropped{0};
    std::array<Slot, slotCount> slots;
};

} // namespace bt6::engine
