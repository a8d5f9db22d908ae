#pragma once

#include "params/lane/LayerBlock.h"

#include <optional>
#include <string>
#include <vector>

namespace bt6::ui::edit {

struct StackSlotInfo {
    int slot = 0;
    std::string name;
    int level = 100; ///< percent
    int velocityLow = 0;
    int velocityHigh = 127;
    int routing = 0;       ///< a bit for each zone that it plays
    std::uint64_t key = 0; ///< names its instrument, wherever that moves; 0 for none
    bool pitchOverride = false;
    float pitch = 0.0f; ///< semitones
    float speed = 0.0f; ///< semitones
    bool pitchLock = false;

    bool operator==(const StackSlotInfo&) const = default;
};

/// The set that one class of the hi-hat or the toms has for itself.
struct ClassSlotInfo {
    bool present = false;
    std::string qubName;
    std::string articulationName; ///< empty when the set has only one
    int articulation = 0;

    bool operator==(const ClassSlotInfo&) const = default;
};

struct LanePitch {
    float pitch = 0.0f;
    float speed = 0.0f;
    bool pitchLock = false;

    bool operator==(const LanePitch&) const = default;
};

/// The sets that the backend's lanes layer over their own. Values are brought into their ranges.
class LaneStacks {
public:
    virtual ~LaneStacks() = default;

    /// `shell::ParkedRecords`' key of the input mode; none where nothing is parked.
    virtual std::optional<int> modeKey() const { return std::nullopt; }

    /// The key of the inactive mode turns reads and writes to what is parked; any other, or none, to the live lanes.
    /// Returns where they went before.
    virtual std::optional<int> setModeKey(std::optional<int>) { return std::nullopt; }

    /// Without the class slots.
    virtual std::vector<StackSlotInfo> stackSlots(int /*lane*/) const { return {}; }

    /// Each of these two is an undo step.
    virtual void addStackedSample(int /*lane*/) {}
    virtual void removeStackedSample(int /*lane*/, int /*slot*/) {}

    virtual void setSlotLevel(int /*lane*/, int /*slot*/, int /*percent*/) {}
    virtual void setSlotVelocityRange(int /*lane*/, int /*slot*/, int /*low*/, int /*high*/) {}
    virtual void setSlotRouting(int /*lane*/, int /*slot*/, int /*zones*/) {}
    virtual void setSlotPitch(int /*lane*/, int /*slot*/, bool /*pitchOverride*/, LanePitch) {}
    virtual LanePitch lanePitch(int /*lane*/) const { return {}; }

    virtual state::LayerBlock layerBlock(int /*lane*/, int /*slot*/) const { return {}; }
    virtual void setLayerBlock(int /*lane*/, int /*slot*/, const state::LayerBlock&) {}

    virtual ClassSlotInfo classSlot(int /*lane*/, int /*drumClass*/) const { return {}; }

    /// Lets the user choose one, where `canChooseClassSlotQub` says that the backend can.
    virtual void chooseClassSlotQub(int /*lane*/, int /*drumClass*/) {}
    virtual bool canChooseClassSlotQub() const { return false; }

    /// As an undo step.
    virtual void clearClassSlot(int /*lane*/, int /*drumClass*/) {}

    /// 0 for an empty slot.
    std::uint64_t stackSlotKey(int lane, int slot) const
    {
        for (const auto& info : stackSlots(lane))
            if (info.slot == slot)
                return info.key;
        return 0;
    }
};

} // namespace bt6::ui::edit
