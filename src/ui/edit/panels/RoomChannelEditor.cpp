/*
 * Keeps a display copy of the room channels and runs the one drag that may be open on a level or
 * on trims. A drag notes the edit target and each channel's start value when it begins, writes new
 * values as it moves, and commits the same list at the end. Each move, the end and a refresh first
 * check that the model still has the noted target; if not, the drag is dropped.
 */
#include "ui/edit/panels/RoomChannelEditor.h"

namespace bt6::ui::edit {

void RoomChannelEditor::refresh()
{
    // Comes first, so that an abandoned drag's values are back before the rows and the block are
    // read.
    dragHolds();
    layerChannels = model.layerChannels();
    shownRows = buildRoomRows(layerChannels.count, layerChannels.present, layerChannels.names);
    layerBlock = model.currentLayerBlock();

    stackedName.clear();
    for (const auto& info : model.backend().stackSlots(model.currentLane()))
        if (info.slot == model.selectedSlot())
            stackedName = info.name;

    if (!shownRows.empty() && selectedRow() < 0)
        model.selectLayer(shownRows.front().channel);
}

int RoomChannelEditor::selectedRow() const
{
    // The rows after the direct sound are only placeholders.
    for (int row = 0; row < std::ssize(shownRows); ++row) {
        if (shownRows[row].channel == model.selectedLayer())
            return row;
        if (shownRows[row].channel == 0)
            break;
    }
    return -1;
}

void RoomChannelEditor::beginDrag(PanelField field, int firstChannel, int endChannel)
{
    endDrag();
    current = Drag{TargetSnapshot::of(model), {}};
    for (int channel = firstChannel; channel < endChannel; ++channel) {
        const float value = model.panelValue(field, channel);
        current->changes.push_back({current->snapshot.target, field, channel, value, value});
    }
}

void RoomChannelEditor::beginLevelDrag(int channel)
{
    beginDrag(PanelField::Level, channel, channel + 1);
}

void RoomChannelEditor::beginTrimDrag(int channel)
{
    const bool ganged = model.currentLayerBlock().curveLink;
    beginDrag(PanelField::Trim, ganged ? 0 : channel, ganged ? core::layerCount : channel + 1);
}

bool RoomChannelEditor::dragHolds()
{
    // `current` is emptied before the model is called, so the drag is already over if that call
    // leads back here. A target that no longer exists gets no restore.
    if (current && current->snapshot != TargetSnapshot::of(model))
        if (const auto abandoned = *std::exchange(current, std::nullopt); abandoned.snapshot.stillExists(model))
            model.restoreFields(abandoned.changes);
    return current.has_value();
}

void RoomChannelEditor::drag(const std::function<float(float start)>& valueFor)
{
    if (!dragHolds())
        return;
    // Counted from the start value, not from the last move, so trims that hit a limit regain their
    // spacing when the drag comes back.
    for (auto& change : current->changes)
        change.after = valueFor(change.before);
    model.writeFields(std::vector(current->changes));
}

void RoomChannelEditor::dragLevelTo(float percent)
{
    drag([percent](float) { return percent; });
}

void RoomChannelEditor::dragTrimsBy(float deltaDb)
{
    drag([deltaDb](float startDb) { return std::clamp(startDb + deltaDb, lowestTrimDb, highestTrimDb); });
}

void RoomChannelEditor::endDrag()
{
    if (!dragHolds())
        return;
    const auto changes = std::exchange(current, std::nullopt)->changes;
    model.commitFields(changes, changes.size() > 1 ? "Channel trims" : "Panel setting");
}

} // namespace bt6::ui::edit
