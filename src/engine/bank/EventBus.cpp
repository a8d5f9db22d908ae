/*
 * A lock-free ring of hits: each writer takes a running number, claims the slot it maps to, fills
 * it and commits, while every reader follows the numbers with its own cursor.
 */
#include "engine/bank/EventBus.h"

#include "core/threads/SharedSlot.h"

namespace bt6::engine {

std::shared_ptr<EventBus> EventBus::shared()
{
    static core::SharedSlot<EventBus> slot;
    return slot.acquire([] { return std::make_shared<EventBus>(); });
}

void EventBus::publish(const BusEvent& event) noexcept
{
    const auto index = writeCount++;
    Slot& slot = slots[index % slotCount];
    // The claim succeeds only if the slot's last write is finished; otherwise the event is dropped
    // and counted.
    if (auto idle = slot.commit.load(); !slot.claim.compare_exchange_strong(idle, index + 1)) {
        ++dropped;
        return;
    }
    slot.instanceId = event.instanceId;
    slot.lane = event.lane;
    slot.group = event.group;
    slot.level = event.level;
    slot.position = event.position;
    slot.commit = index + 1;
}

void EventBus::read(Cursor& cursor, std::uint32_t ownId, Events& out) const noexcept
{
    const auto written = writeCount.load();
    // With 300 written and `next` at 10, `missed` grows by 34 and reading resumes at 44.
    if (cursor.next + slotCount < written) {
        cursor.missed += written - slotCount - cursor.next;
        cursor.next = written - slotCount;
    }
    while (cursor.next < written && !out.full()) {
        const Slot& slot = slots[cursor.next % slotCount];
        if (slot.commit != cursor.next + 1)
            return;
        ++cursor.next;
        const BusEvent event{slot.instanceId, slot.lane, slot.group, slot.level, slot.position};
        // Checked after the copy, since a new claim means that the fields may be mixed.
        if (slot.claim != cursor.next)
            ++cursor.missed;
        else if (event.instanceId != ownId)
            out.push(event);
    }
}

} // namespace bt6::engine
