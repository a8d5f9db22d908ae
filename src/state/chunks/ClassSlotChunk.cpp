/*
 * Saves the zone-bound slots of all stacks as a flat list in which each entry names its stack and
 * place, and puts them back after loading. Writing collects entries from the live, parked and
 * shared stacks. Reading only checks and gathers them; `applyClassSlots` then needs stacks that
 * are already loaded.
 */
#include "state/chunks/ClassSlotChunk.h"

#include "state/StackSlots.h"

namespace bt6::state {
namespace {

/// Null for a parked stack that is not present.
auto* stackOf(auto& state, SlotStore store, int lane)
{
    // For a live stack this reference goes unused, and for the shared one `lane` is ignored.
    auto& parked = store == SlotStore::Parked ? state.parkedStacks.lanes[lane] : state.parkedStacks.shared;
    return store == SlotStore::Live ? &state.stacks.lanes[lane] : parked.present ? &parked.slots : nullptr;
}

std::vector<ClassSlotEntry> collectClassSlots(const SessionState& state, SlotKind kind)
{
    std::vector<ClassSlotEntry> entries;
    const auto collect = [&](SlotStore store, std::uint8_t lane) {
        const auto* stack = stackOf(state, store, lane);
        for (std::uint8_t index = 0; stack != nullptr && index < core::stackSlotCount; ++index)
            if (const auto& slot = (*stack)[index]; slot.filled && slot.kind == kind)
                entries.push_back({store, lane, index, static_cast<std::uint8_t>(zoneOf(slot)), slot.band, slot.path,
                                   slot.sourceTag});
    };

    for (const auto store : {SlotStore::Live, SlotStore::Parked})
        for (std::uint8_t lane = 0; lane < core::laneCount; ++lane)
            collect(store, lane);
    // There is a single shared stack; lane 0 fills the field with a value that passes `isValid`.
    collect(SlotStore::ParkedShared, 0);
    return entries;
}

// The store comes from a raw byte and can hold a value beyond the enumerators. The zone limit
// depends on the kind: zone 3 is valid for a class slot but not for a hat slot.
bool isValid(const ClassSlotEntry& entry, SlotKind kind)
{
    return entry.store <= SlotStore::ParkedShared && core::isLane(entry.lane) && entry.slot < core::stackSlotCount &&
           entry.zone < zoneCount(kind) && entry.band <= kArticulationCount && !entry.path.empty();
}

} // namespace

void writeClassSlotChunk(PayloadWriter& out, const SessionState& state, SlotKind kind)
{
    const auto entries = collectClassSlots(state, kind);
    if (entries.empty())
        return;

    out.version(0);
    for (const auto& entry : out.counted<std::uint16_t>(entries)) {
        // These five bytes must keep the order in which `readClassSlotChunk` takes them.
        out.bytes(std::array{static_cast<std::uint8_t>(entry.store), entry.lane, entry.slot, entry.zone, entry.band});
        out.string(entry.path);
        out.u64(entry.sourceTag);
    }
}

ChunkOutcome readClassSlotChunk(PayloadReader& in, std::vector<ClassSlotEntry>& entries, SlotKind kind)
{
    // The entries have no room for additions, so a newer minor version is kept unread just like
    // another major.
    if (in.readVersionIsForeign() || in.minorVersion() != 0)
        return ChunkOutcome::kept();

    std::vector<ClassSlotEntry> read;
    for (int left = in.u16(); left > 0; --left) {
        // Braces evaluate their items from left to right, so the reads follow the payload's order.
        // Function arguments in parentheses would not guarantee that.
        read.push_back({SlotStore{in.u8()}, in.u8(), in.u8(), in.u8(), in.u8(), in.string(), in.u64()});
        // One invalid entry drops the whole list, but the rest of the session still loads.
        if (!isValid(read.back(), kind))
            return ChunkOutcome::dropped();
    }
    if (!in.ok() || !in.onlyPaddingLeft())
        return ChunkOutcome::dropped();

    entries = std::move(read);
    return ChunkOutcome::applied();
}

void applyClassSlots(SessionState& state, std::span<const ClassSlotEntry> entries, SlotKind kind)
{
    for (const auto& entry : entries) {
        auto* stack = stackOf(state, entry.store, entry.lane);
        // When two entries name the same zone of a stack, the first one placed wins.
        if (stack == nullptr || findClassSlot(*stack, entry.zone, kind) != noSlot)
            continue;

        // Places below `kStackParamCount` have parameters and are not for zone slots, so an entry
        // from there moves to a free place higher up.
        const bool oldPlaceIsFree = entry.slot >= params::kStackParamCount && !(*stack)[entry.slot].filled;
        if (const int index = oldPlaceIsFree ? entry.slot : findFreeClassSlot(*stack, entry.zone, kind);
            index != noSlot)
            (*stack)[index] = makeClassSlot(entry.path, entry.sourceTag, entry.zone, entry.band, kind);
    }
}

} // namespace bt6::state
