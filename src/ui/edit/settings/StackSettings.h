#pragma once

#include "ui/edit/settings/PanelField.h"

#include <optional>
#include <string>
#include <variant>

namespace bt6::ui::edit {

class EditViewModel;

/// In percent.
struct StackLevel {
    int level = 100;
    bool operator==(const StackLevel&) const = default;
};

/// The MIDI velocities, 0..127, that the set answers; low is never above high.
struct StackVelocity {
    int low = 0;
    int high = 127;
    bool operator==(const StackVelocity&) const = default;
};

/// A bit for each zone that the set plays, zones 0..3; none plays them all.
struct StackZones {
    int zones = 0;
    bool operator==(const StackZones&) const = default;
};

/// In semitones, kept to whole thousandths.
struct StackPitch {
    bool pitchOverride = false; ///< Otherwise the set follows its lane.
    float pitch = 0.0f;
    float speed = 0.0f;
    bool pitchLock = false;
    bool operator==(const StackPitch&) const = default;
};

using StackValue = std::variant<StackVelocity, StackLevel, StackZones, StackPitch>;

struct StackAddState {
    bool allowed = false;
    std::string reason;
};

/// The channels of a sample set: the direct sound, then its rooms.
struct LayerChannels {
    int count = 0;
    std::array<std::string, core::layerCount> names;
    std::array<bool, core::layerCount> present{true, true, true, true, true, true};
};

/// The model's share that knows the current lane's stack, and which set and layer the panels edit.
class StackSettings {
public:
    explicit StackSettings(EditViewModel& owner) : model(owner) {}

    int selectedSlot() const noexcept { return slot; }
    int selectedLayer() const noexcept { return layer; }
    LayerRef layerTarget() const;

    void selectSlot(int slot);
    void selectLayer(int layer);

    /// After the stack may have changed. While the lane has stacked sets, one of them is the target.
    void syncSelectedSlot();

    /// Back to the lane's own set, without a notice.
    void forgetLayerTarget() noexcept;

    /// Where the set is now; nothing when it is gone.
    std::optional<LayerRef> resolveSlot(const LayerRef&) const;

    StackAddState stackAddState() const;
    LayerChannels layerChannels() const;

    /// What the stacked set plays at, be that its own pitch or its lane's. Nothing for a slot that is empty.
    std::optional<StackPitch> stackSlotPitch(int slot) const;

    /// Between these two, values for that slot are written live and end as one undo step.
    void beginStackGesture(int slot);
    void commitStackGesture();
    void setStackValue(int slot, StackValue);

private:
    struct Gesture {
        LayerRef where;
        std::optional<StackValue> before, after;
    };

    LayerRef refTo(int slot) const;
    std::optional<StackValue> readStackValue(const LayerRef&, const StackValue& sameKind) const;
    void writeStackValue(const LayerRef&, const StackValue&);
    void record(const LayerRef&, const StackValue& before, const StackValue& after, bool alreadyApplied);

    EditViewModel& model;
    int slot = laneItself;
    std::uint64_t slotKey = 0;
    int layer = 0;
    std::optional<Gesture> gesture;
};

} // namespace bt6::ui::edit
