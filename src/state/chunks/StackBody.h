#pragma once

#include "params/lane/StackSlot.h"
#include "state/block/PayloadReader.h"
#include "state/block/PayloadWriter.h"

/// The ordinary slots of a run of stacks. They come back packed to the front of their stack.
namespace bt6::state {

/// Each layout appends a section to the one before.
enum StackLayout : std::uint16_t {
    OldestStackLayout = 3,
    WithDynamics,
    WithRoomMix,
    WithPitch,
    NewestStackLayout = WithPitch
};

void writeStackBody(PayloadWriter& out, std::span<const LaneStackState> stacks);

/// The stacks must be empty.
fmt::ReadStatus readStackBody(PayloadReader& in, std::uint16_t layout, std::span<LaneStackState> stacks);

} // namespace bt6::state
