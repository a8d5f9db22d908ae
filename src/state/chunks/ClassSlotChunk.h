#pragma once

#include "state/chunks/Chunks.h"

/// The slots that are bound to zones, from every stack of a session: CQUB for the toms and HQUB for the hi-hat.
namespace bt6::state {

enum class SlotStore : std::uint8_t { Live, Parked, ParkedShared };

struct ClassSlotEntry {
    SlotStore store = SlotStore::Live;
    std::uint8_t lane = 0;
    std::uint8_t slot = 0;
    std::uint8_t zone = 0;
    std::uint8_t band = 0;
    std::string path;
    std::uint64_t sourceTag = 0;
};

void writeClassSlotChunk(PayloadWriter& out, const SessionState& state, SlotKind kind);

/// Only gathers: the stacks that the entries go into may come later in the block.
ChunkOutcome readClassSlotChunk(PayloadReader& in, std::vector<ClassSlotEntry>& entries, SlotKind kind);

/// Skips an entry whose stack is missing, is full or already has that zone.
void applyClassSlots(SessionState& state, std::span<const ClassSlotEntry> entries, SlotKind kind);

} // namespace bt6::state
