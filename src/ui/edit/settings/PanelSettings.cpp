/*
 * Turns edits of panel fields into lists of before and after values and applies them, with or
 * without an undo step. A list is worked out from a `Values` snapshot and ends in `writeFields`,
 * which sends lane panel fields to the panel state and the fields of stacked sets to the backend.
 * A gesture keeps the snapshot of its beginning, and each update is computed from that, not from
 * the update before. Updates count between begin and end, and as long as the backend's instrument
 * revision stays the same.
 */
#include "ui/edit/settings/PanelSettings.h"

#include "ui/edit/settings/SettingCmd.h"

namespace bt6::ui::edit {
namespace {

constexpr auto panelStep = "Panel setting";

bool isInLanePanel(const LayerRef& where, PanelField field)
{
    // A lane's own fields live in its panel even when a stacked set is the target, so the slot
    // does not matter for them.
    return where.slot == laneItself || isLaneLevel(field);
}

/// The same changes the other way round, last first.
std::vector<FieldChange> reversed(std::span<const FieldChange> changes)
{
    // The order matters when a field occurs twice: 10 to 20 and then 20 to 30 is undone as 30 to
    // 20 and 20 to 10, which ends on 10.
    std::vector<FieldChange> back(changes.rbegin(), changes.rend());
    for (auto& change : back)
        std::swap(change.before, change.after);
    return back;
}

} // namespace

void PanelSettings::Values::addChanges(std::vector<FieldChange>& changes, PanelField field, int index, float value,
                                       bool allLanes) const
{
    // Each value is tried on a copy, so that one which the field's limits turn into the old value changes nothing.
    const auto addOnLane = [&](int lane) {
        auto panel = panels.lanes[lane];
        const float before = lanePanelValue(panel, field, index);
        setLanePanelField(panel, field, index, value);
        // `{lane}` leaves the slot at `laneItself`, so the change belongs to the lane's own set
        // whatever slot is selected.
        changes.push_back({{lane}, field, index, before, lanePanelValue(panel, field, index)});
    };
    if (allLanes) {
        for (int lane = 0; lane < core::laneCount; ++lane)
            addOnLane(lane);
    } else if (isInLanePanel(target, field)) {
        addOnLane(target.lane);
    } else {
        auto block = targetBlock;
        setLayerBlockField(block, field, index, value);
        changes.push_back({target, field, index, layerBlockValue(targetBlock, field, index), layerBlockValue(block, field, index)});
    }
}

std::vector<FieldChange> PanelSettings::Values::envelopeChanges(state::EnvelopeTimes times, bool allLanes) const
{
    // Times that do not count as set as a whole are replaced by default ones, so no single time
    // out of them is stored.
    if (!times.isSet())
        times = {};
    std::vector<FieldChange> changes;
    // Across all lanes the lane fields are used, which write the first layer; otherwise the
    // selected layer is changed.
    addChanges(changes, allLanes ? PanelField::LaneAttack : PanelField::Attack, layer, times.attackMs, allLanes);
    addChanges(changes, allLanes ? PanelField::LaneHold : PanelField::Hold, layer, times.holdMs, allLanes);
    addChanges(changes, allLanes ? PanelField::LaneRelease : PanelField::Release, layer, times.releaseMs, allLanes);
    return changes;
}

state::EditPanelState PanelSettings::panelSnapshot() const
{
    return panelSource ? panelSource() : panelState;
}

void PanelSettings::writePanelState(const std::function<void(state::EditPanelState&)>& edit)
{
    const auto before = panelSnapshot();
    // The edit starts from the source's present values, not from an older copy here. With a
    // `panelSource`, the result lasts only if `panelStateHook` carries it there, because the next
    // snapshot asks the source again.
    panelState = before;
    edit(panelState);
    if (panelStateHook)
        panelStateHook(before, panelState);
    if (panelChangedHook)
        panelChangedHook();
}

void PanelSettings::editPanelState(const std::function<void(state::EditPanelState&)>& edit)
{
    writePanelState(edit);
    model.notifyChanged();
}

state::LayerBlock PanelSettings::currentLayerBlock() const
{
    if (model.selectedSlot() == laneItself)
        return panelSnapshot().lanes[model.currentLane()];
    return model.backend().layerBlock(model.currentLane(), model.selectedSlot());
}

PanelSettings::Values PanelSettings::currentValues() const
{
    return {panelSnapshot(), currentLayerBlock(), model.layerTarget(), model.selectedLayer()};
}

float PanelSettings::panelValue(PanelField field, int index) const
{
    if (isLaneLevel(field))
        return lanePanelValue(panelSnapshot().lanes[model.currentLane()], field, index);
    return layerBlockValue(currentLayerBlock(), field, index);
}

void PanelSettings::writeFields(std::span<const FieldChange> changes)
{
    if (changes.empty())
        return;

    // Fields of stacked sets go first, one by one. Each block is read again before its write, so
    // several changes to one set build on each other. A set that `resolveSlot` no longer finds is
    // skipped.
    for (const auto& change : changes)
        if (const auto where = isInLanePanel(change.where, change.field) ? std::nullopt : model.resolveSlot(change.where)) {
            auto block = model.backend().layerBlock(where->lane, where->slot);
            setLayerBlockField(block, change.field, change.index, change.after);
            model.backend().setLayerBlock(where->lane, where->slot, block);
        }
    // Lane changes share one edit, which also runs when there are none, so the listeners hear of
    // stacked changes too. The lambda holds just a view of the list, which works because the edit
    // runs before this call returns.
    editPanelState([changes](state::EditPanelState& panels) {
        for (const auto& change : changes)
            if (isInLanePanel(change.where, change.field) && core::isLane(change.where.lane))
                setLanePanelField(panels.lanes[change.where.lane], change.field, change.index, change.after);
    });
}

void PanelSettings::restoreFields(std::span<const FieldChange> changes)
{
    writeFields(reversed(changes));
}

void PanelSettings::record(std::vector<FieldChange> changes, const char* stepName, bool alreadyApplied)
{
    std::erase_if(changes, [](const FieldChange& change) { return change.before == change.after; });
    // The commands own copies of the list but point to this object, which has to outlive them.
    if (!changes.empty())
        cmds::SettingCmd::perform(model, {stepName, [this, changes] { writeFields(changes); },
                                          [this, changes] { restoreFields(changes); }, alreadyApplied});
}

void PanelSettings::commitFields(std::vector<FieldChange> changes, const char* stepName)
{
    record(std::move(changes), stepName, true);
}

void PanelSettings::setPanelField(PanelField field, int index, float value)
{
    std::vector<FieldChange> changes;
    currentValues().addChanges(changes, field, index, value, false);
    record(std::move(changes), panelStep, false);
}

void PanelSettings::setPanelFieldAllLanes(PanelField field, int index, float value)
{
    std::vector<FieldChange> changes;
    currentValues().addChanges(changes, field, index, value, true);
    record(std::move(changes), "Panel setting (all lanes)", false);
}

void PanelSettings::setEnvelope(state::EnvelopeTimes times, bool allLanes)
{
    record(currentValues().envelopeChanges(times, allLanes), allLanes ? "Envelope (all lanes)" : "Envelope", false);
}

void PanelSettings::resetVelocity(bool allLanes)
{
    constexpr float top = state::DynamicsWindow::highestVelocity;
    const auto values = currentValues();
    std::vector<FieldChange> changes;
    // 0 and the top velocity fit whatever the opposite end is, so each pair can be worked out from
    // the same snapshot in any order.
    for (const auto& [field, value] : {std::pair(PanelField::Curve, 1.0f), {PanelField::RangeLow, 0.0f}, {PanelField::RangeHigh, top},
                                       {PanelField::SpreadLow, 0.0f}, {PanelField::SpreadHigh, top}})
        values.addChanges(changes, field, values.layer, value, allLanes);
    record(std::move(changes), "Reset velocity", false);
}

void PanelSettings::beginPanelGesture()
{
    // Comes before the snapshot, so that the values of an unfinished drag are put back and not
    // taken as the new start.
    cancelPanelGesture();
    gesture = Gesture{currentValues(), model.backend().instrumentRevision(), {}};
}

bool PanelSettings::gestureHolds()
{
    // A dropped gesture puts nothing back, since its start values were taken before the backend's
    // instruments changed.
    if (gesture && gesture->revision != model.backend().instrumentRevision())
        gesture.reset();
    return gesture.has_value();
}

void PanelSettings::replaceGestureChanges(std::vector<FieldChange> changes)
{
    // Fields that the new list writes anyway are not restored first. If an all-lanes drag is
    // followed by an update of one lane, that lane goes straight to its new value and the others
    // return to their start. The index needs no comparison, as it is the start layer throughout a
    // gesture.
    auto writes = reversed(gesture->changes);
    std::erase_if(writes, [&](const FieldChange& old) {
        return std::ranges::any_of(changes, [&](const FieldChange& next) { return next.where == old.where && next.field == old.field; });
    });
    // The new values go last: LaneAttack and Attack are different fields but can mean the same
    // layer, and the restored value must not win.
    writes.insert(writes.end(), changes.begin(), changes.end());
    gesture->changes = std::move(changes);
    writeFields(writes);
}

void PanelSettings::updatePanelGesture(PanelField field, float value, bool allLanes)
{
    if (!gestureHolds() || !std::isfinite(value))
        return;
    std::vector<FieldChange> changes;
    gesture->start.addChanges(changes, field, gesture->start.layer, value, allLanes);
    replaceGestureChanges(std::move(changes));
}

void PanelSettings::updateEnvelopeGesture(state::EnvelopeTimes times, bool allLanes)
{
    // The sum is finite only if each time is, so one test covers all three.
    if (!gestureHolds() || !std::isfinite(times.attackMs + times.holdMs + times.releaseMs))
        return;
    gesture->isEnvelope = true;
    replaceGestureChanges(gesture->start.envelopeChanges(times, allLanes));
}

void PanelSettings::endPanelGesture()
{
    if (!gestureHolds())
        return;
    // The gesture is closed before the commit. The step runs from the start values to the last
    // update, and a drag that returned to its start leaves none.
    auto ended = *std::exchange(gesture, std::nullopt);
    commitFields(std::move(ended.changes), ended.isEnvelope ? "Envelope" : "Velocity");
}

void PanelSettings::cancelPanelGesture()
{
    if (gestureHolds())
        restoreFields(std::exchange(gesture, std::nullopt)->changes);
}

} // namespace bt6::ui::edit
