/*
 * Keeps track of the stacked set and layer being edited, and reads and writes the values of stack
 * slots. References carry the set's key, which lets `resolveSlot` find a set again after it has
 * moved, also when a step is undone later. `setStackValue` makes an undo step at once, unless a
 * gesture is open on that slot; then it writes live, and `commitStackGesture` records the whole
 * move as one step.
 */
#include "ui/edit/settings/StackSettings.h"

#include "params/lane/StackSlot.h"
#include "ui/edit/settings/SettingCmd.h"

namespace bt6::ui::edit {
namespace {

float quantizeStackPitch(float semitones)
{
    // Rounds to thousandths of a semitone: 1.23456 becomes 1.235.
    return static_cast<float>(std::round(1000.0 * state::clampPitch(semitones)) / 1000.0);
}

// Pitch is rounded both when it is read and when it is set, so a tiny float difference does not
// count as a change in `record`.
StackValue quantized(StackValue value)
{
    if (auto* record = std::get_if<StackPitch>(&value)) {
        record->pitch = quantizeStackPitch(record->pitch);
        record->speed = quantizeStackPitch(record->speed);
    }
    return value;
}

} // namespace

LayerRef StackSettings::refTo(int stackSlot) const
{
    const int lane = model.currentLane();
    return {lane, stackSlot, stackSlot == laneItself ? 0 : model.backend().stackSlotKey(lane, stackSlot)};
}

LayerRef StackSettings::layerTarget() const
{
    return refTo(slot);
}

void StackSettings::selectSlot(int chosen)
{
    const auto target = refTo(chosen);
    // The key is compared as well, because another set may have taken the same slot; that counts
    // as a new choice and starts at the first layer.
    if (target.slot == slot && target.key == slotKey)
        return;
    slot = target.slot;
    slotKey = target.key;
    layer = 0;
    model.flushChanges();
}

void StackSettings::selectLayer(int chosen)
{
    chosen = std::clamp(chosen, 0, core::layerCount - 1);
    // The comparison is with the clamped layer, so asking for a layer past the end while the last
    // one is selected tells nobody.
    if (std::exchange(layer, chosen) != chosen)
        model.notifyChanged();
}

void StackSettings::forgetLayerTarget() noexcept
{
    slot = laneItself;
    slotKey = 0;
    layer = 0;
}

// Brings the selection in line with the lane's present stack without telling the listeners.
// Without any slots on offer it falls back to the lane's own set.
void StackSettings::syncSelectedSlot()
{
    const auto slots = model.offersChoices() ? model.backend().stackSlots(model.currentLane()) : std::vector<StackSlotInfo>();
    if (slots.empty()) {
        if (slot != laneItself)
            forgetLayerTarget();
        return;
    }

    // A known key follows the set to its new slot and keeps the layer; without a key the slot
    // number decides.
    auto found = slotKey != 0 ? std::ranges::find(slots, slotKey, &StackSlotInfo::key)
                              : std::ranges::find(slots, slot, &StackSlotInfo::slot);
    if (found == slots.end()) {
        // The selected set is gone. With slots 1, 3 and 5 listed in that order and 4 selected
        // before, 3 is taken; if no slot is that low, it is the first in the list.
        found = slots.begin();
        for (auto each = slots.begin(); each != slots.end(); ++each)
            if (each->slot <= slot)
                found = each;
        layer = 0;
    }
    slot = found->slot;
    slotKey = found->key;
}

std::optional<LayerRef> StackSettings::resolveSlot(const LayerRef& where) const
{
    // A reference without a key cannot be searched for, so its lane and slot are taken as they
    // stand.
    if (where.slot == laneItself || where.key == 0)
        return where;

    // One instrument may be stacked twice, so the place that it was at comes first.
    if (model.backend().stackSlotKey(where.lane, where.slot) == where.key)
        return where;
    for (int lane = 0; lane < core::laneCount; ++lane)
        for (const auto& info : model.backend().stackSlots(lane))
            if (info.key == where.key)
                return LayerRef{lane, info.slot, info.key};
    // The set is in no stack any more; `writeStackValue` then does nothing.
    return std::nullopt;
}

StackAddState StackSettings::stackAddState() const
{
    const auto& backend = model.backend();
    // The conditions are tested in turn, and the first that fails supplies the message.
    if (!model.offersChoices())
        return {};
    if (!backend.laneQubInfo(model.currentLane()).present)
        return {false, "Load a qub on this drum first — + stacks the loaded qub"};
    if (std::ssize(backend.stackSlots(model.currentLane())) >= core::stackSlotCount)
        return {false, "Stack full — remove a stacked qub to add another"};
    return {true, "Add the loaded qub to the stack — the stack replaces the loaded qub’s playback"};
}

LayerChannels StackSettings::layerChannels() const
{
    const auto names = model.backend().slotChannelNames(model.currentLane(), slot);
    const auto mask = model.backend().slotLayerMask(model.currentLane(), slot);
    LayerChannels channels;
    channels.count = std::min(static_cast<int>(names.size()), core::layerCount);
    std::copy_n(names.begin(), channels.count, channels.names.begin());
    // The mask may be shorter than the names; channels beyond its end keep their default
    // `present`.
    std::copy_n(mask.begin(), std::min(static_cast<int>(mask.size()), channels.count), channels.present.begin());
    return channels;
}

// `sameKind` just tells which kind of value to read; its contents are ignored. The slot is looked
// up as given, without following a key.
std::optional<StackValue> StackSettings::readStackValue(const LayerRef& where, const StackValue& sameKind) const
{
    for (const auto& info : model.backend().stackSlots(where.lane)) {
        if (info.slot != where.slot)
            continue;
        if (std::holds_alternative<StackVelocity>(sameKind))
            return StackVelocity{info.velocityLow, info.velocityHigh};
        if (std::holds_alternative<StackLevel>(sameKind))
            return StackLevel{info.level};
        if (std::holds_alternative<StackZones>(sameKind))
            return StackZones{info.routing};
        return quantized(StackPitch{info.pitchOverride, info.pitch, info.speed, info.pitchLock});
    }
    return std::nullopt;
}

// Neither records a step nor tells the listeners, which is left to the callers. Of the zones, the
// low eight bits are passed on: 0x1FF arrives as 0xFF.
void StackSettings::writeStackValue(const LayerRef& target, const StackValue& value)
{
    const auto where = resolveSlot(target);
    if (!where)
        return;
    auto& backend = model.backend();
    if (const auto* window = std::get_if<StackVelocity>(&value))
        backend.setSlotVelocityRange(where->lane, where->slot, window->low, window->high);
    else if (const auto* level = std::get_if<StackLevel>(&value))
        backend.setSlotLevel(where->lane, where->slot, level->level);
    else if (const auto* routing = std::get_if<StackZones>(&value))
        backend.setSlotRouting(where->lane, where->slot, routing->zones & 0xFF);
    else if (const auto* record = std::get_if<StackPitch>(&value))
        backend.setSlotPitch(where->lane, where->slot, record->pitchOverride,
                             {record->pitch, record->speed, record->pitchLock});
}

std::optional<StackPitch> StackSettings::stackSlotPitch(int stackSlot) const
{
    const auto value = readStackValue({model.currentLane(), stackSlot}, StackPitch{});
    if (!value)
        return std::nullopt;
    if (const auto& own = std::get<StackPitch>(*value); own.pitchOverride)
        return own;
    // A slot without a pitch of its own reports that of the lane, with the override flag off.
    const auto lane = model.backend().lanePitch(model.currentLane());
    return StackPitch{false, lane.pitch, lane.speed, lane.pitchLock};
}

void StackSettings::record(const LayerRef& where, const StackValue& before, const StackValue& after, bool alreadyApplied)
{
    // The reference is captured with its key, so undo and redo reach the set in the slot it has by
    // then.
    const auto writing = [this, where](const StackValue& value) {
        return [this, where, value] {
            writeStackValue(where, value);
            model.flushChanges();
        };
    };
    if (before != after)
        cmds::SettingCmd::perform(model, {"Stack setting", writing(after), writing(before), alreadyApplied});
}

void StackSettings::beginStackGesture(int stackSlot)
{
    // An open gesture is recorded first, or its live writes would be left without an undo step.
    commitStackGesture();
    gesture = Gesture{refTo(stackSlot), {}, {}};
}

void StackSettings::setStackValue(int stackSlot, StackValue value)
{
    value = quantized(value);
    // A value for another slot gets its own step and leaves the open gesture as it is.
    if (!gesture || gesture->where.slot != stackSlot) {
        const auto where = refTo(stackSlot);
        if (const auto before = readStackValue(where, value))
            record(where, *before, value, false);
    } else if (resolveSlot(gesture->where) == gesture->where) {
        // The old value is read at the first change, as the kind of value is not known before. A
        // gesture has to keep to that one kind. Once its set has moved or gone, further values are
        // ignored.
        if (!gesture->before)
            gesture->before = readStackValue(gesture->where, value);
        gesture->after = value;
        writeStackValue(gesture->where, value);
    }
}

void StackSettings::commitStackGesture()
{
    // `before` is empty if the gesture changed nothing, and then no step is made. `after` is
    // filled along with it.
    if (const auto ended = std::exchange(gesture, std::nullopt); ended && ended->before) {
        record(ended->where, *ended->before, *ended->after, true);
        // The recorded step skips its first write and the flush that goes with it, so the flush is
        // made here.
        model.flushChanges();
    }
}

} // namespace bt6::ui::edit
