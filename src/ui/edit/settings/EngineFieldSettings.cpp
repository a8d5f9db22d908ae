/*
 * Reads and writes engine settings per lane, through hooks where they are set and with a cache of
 * its own beside them. A single change becomes an undo step at once through `record`. Between
 * `beginEngineGesture` and `commitEngineSetting`, changes to that field are only pushed live, and
 * the commit records them as one step. At most one gesture is open at a time, and it stays with
 * the lane on which it began.
 */
#include "ui/edit/settings/EngineFieldSettings.h"

#include "ui/edit/settings/SettingCmd.h"

#include <cmath>

namespace bt6::ui::edit {
namespace {

const char* stepNameOf(EngineField field)
{
    return field == EngineField::KitThreshold ? "Kit threshold" : field == EngineField::KitDetail ? "Kit detail" : "Qub setting";
}

int nearestLane(int lane)
{
    return std::clamp(lane, 0, core::laneCount - 1);
}

} // namespace

EngineFieldSettings::EngineFieldSettings(EditViewModel& owner) : model(owner)
{
    // In the order of `EngineField`.
    values.fill({1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, -96.0f, 100.0f});
}

float EngineFieldSettings::engineValue(EngineField field, int lane) const
{
    if (engineReadHook) {
        if (const auto value = engineReadHook(field, lane))
            return *value;
        // Asked only when a hook is set but has no answer; without a hook the cached number
        // counts.
        if (field == EngineField::Articulation)
            return static_cast<float>(model.backend().selectedArticulation(lane));
    }
    return values[nearestLane(lane)][static_cast<std::size_t>(field)];
}

// Brings the value into the field's form: an articulation loses its fraction, so 2.9 becomes 2 and
// a NaN 0, the kit's two values stay as given, and the others become 0 or 1.
void EngineFieldSettings::updateEngineCache(EngineField field, int lane, float value)
{
    auto& kept = values[nearestLane(lane)][static_cast<std::size_t>(field)];
    if (field == EngineField::Articulation) {
        kept = std::isfinite(value) ? std::trunc(value) : 0.0f;
        model.backend().selectArticulation(lane, static_cast<int>(kept));
    } else if (field == EngineField::KitThreshold || field == EngineField::KitDetail) {
        kept = value;
    } else {
        kept = value != 0.0f ? 1.0f : 0.0f;
    }
    model.notifyChanged();
}

void EngineFieldSettings::pushEngineValue(EngineField field, int lane, float value)
{
    // The hook comes first, because the update below notifies the model, and whoever then reads
    // the value through the hook should get the new one.
    if (engineWriteHook)
        engineWriteHook(field, lane, value);
    updateEngineCache(field, lane, value);
}

void EngineFieldSettings::record(const Change& change, bool alreadyApplied, bool newStep)
{
    if (change.before == change.after)
        return;

    // The kit's detection is the same in every mode.
    const bool bindsToMode = change.field != EngineField::KitThreshold && change.field != EngineField::KitDetail;
    // The lane is part of the copied change, so undo and redo reach the lane that was edited even
    // if another is current by then.
    const auto pushing = [this, change](float value) { return [this, change, value] { pushEngineValue(change.field, change.lane, value); }; };
    cmds::SettingCmd::perform(model, {stepNameOf(change.field), pushing(change.after), pushing(change.before), alreadyApplied, bindsToMode}, newStep);
}

void EngineFieldSettings::setEngineValue(EngineField field, float value, bool newStep)
{
    if (!gesture || gesture->field != field)
        record({field, model.currentLane(), engineValue(field, model.currentLane()), value}, false, newStep);
    else if (std::exchange(gesture->after, value) != value)
        pushEngineValue(field, gesture->lane, value);
}

void EngineFieldSettings::beginEngineGesture(EngineField field)
{
    // A gesture still open is recorded first; otherwise its start value would be lost.
    commitEngineSetting();
    const float value = engineValue(field, model.currentLane());
    gesture = Change{field, model.currentLane(), value, value};
}

void EngineFieldSettings::commitEngineSetting(bool newStep)
{
    if (const auto ended = std::exchange(gesture, std::nullopt))
        record(*ended, true, newStep);
}

void EngineFieldSettings::cancelEngineGesture(EngineField field)
{
    if (!gesture || gesture->field != field)
        return;
    // Pushes the start value back without a step, and does nothing if the value never moved.
    if (const auto ended = *std::exchange(gesture, std::nullopt); ended.before != ended.after)
        pushEngineValue(field, ended.lane, ended.before);
}

std::optional<float> EngineFieldSettings::engineGestureStart(EngineField field) const
{
    const bool isOpen = gesture && gesture->field == field && gesture->lane == model.currentLane();
    return isOpen ? std::optional(gesture->before) : std::nullopt;
}

} // namespace bt6::ui::edit
