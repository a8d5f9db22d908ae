#pragma once

#include "params/lane/LaneSynthState.h"
#include "params/lane/StackSlot.h"
#include "state/records/ChunkExtension.h"

#include <optional>
#include <vector>

/// What is saved about the lanes that are playing.
namespace bt6::state {

/// The sample set of a lane.
struct LaneQubRecord {
    bool present = false;
    std::string path;
    std::uint64_t sourceTag = 0; ///< The loader's own value, carried unchanged.

    bool operator==(const LaneQubRecord&) const = default;
};

struct SynthBlock {
    static constexpr std::uint16_t knownMinor = 4;

    core::PerLane<LaneSynthState> lanes;
    core::PerLane<std::string> morphPaths; ///< Empty for a lane without a morph bank.
    ChunkExtension extension{knownMinor};

    bool operator==(const SynthBlock&) const = default;
};

struct LaneStacks {
    static constexpr std::uint16_t knownMinor = 6;

    core::PerLane<LaneStackState> lanes;
    ChunkExtension extension{knownMinor};

    bool operator==(const LaneStacks&) const = default;
};

/// The lane that the single-drum modes play.
struct InstanceLaneRecord {
    bool present = false;
    bool chosen = false;
    std::uint8_t lane = core::Lane::Snare;
    ChunkExtension extension;

    bool operator==(const InstanceLaneRecord&) const = default;
};

/// The polarity that was decided for each lane's set, so that loading the same set again does not decide anew.
struct LanePhaseRecord {
    struct Entry {
        std::uint32_t identityHash = 0;
        bool known = false;
        bool inverted = false;

        bool operator==(const Entry&) const = default;
    };

    bool present = false;
    core::PerLane<Entry> lanes;
    ChunkExtension extension;

    /// What was decided for the set of that identity on the lane; none when it was another set or nothing.
    std::optional<bool> keptFor(int lane, std::uint32_t identityHash) const noexcept
    {
        const Entry& entry = lanes[static_cast<std::size_t>(lane)];
        return entry.known && entry.identityHash == identityHash ? std::optional(entry.inverted) : std::nullopt;
    }

    bool operator==(const LanePhaseRecord&) const = default;
};

/// The same for the sets in stack slots.
struct SlotPhaseRecord {
    bool present = false;
    std::vector<SlotPhaseRow> rows;
    ChunkExtension extension;

    bool operator==(const SlotPhaseRecord&) const = default;
};

} // namespace bt6::state
