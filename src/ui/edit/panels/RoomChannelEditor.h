#pragma once

#include "ui/edit/panels/RoomRows.h"
#include "ui/edit/settings/TargetSnapshot.h"

namespace bt6::ui::edit {

/// The room channel panel without its controls: its rows, and the drag on a level or on trims. A drag writes live and
/// ends as one undo step; if the edit target changes under it, it is taken back.
class RoomChannelEditor {
public:
    explicit RoomChannelEditor(EditViewModel& edited) : model(edited) {}

    /// Reads the model again. When no row shows the selected layer, the first row's channel is selected.
    void refresh();

    const std::vector<RoomRow>& rows() const noexcept { return shownRows; }
    const LayerChannels& channels() const noexcept { return layerChannels; }
    const state::LayerBlock& block() const noexcept { return layerBlock; }
    const std::string& stackedSetName() const noexcept { return stackedName; }
    int selectedRow() const;

    void beginLevelDrag(int channel);
    void dragLevelTo(float percent);

    /// While the curve link is on, the trims of all channels move together.
    void beginTrimDrag(int channel);
    void dragTrimsBy(float deltaDb);

    void endDrag();

private:
    struct Drag {
        TargetSnapshot snapshot;
        std::vector<FieldChange> changes;
    };

    void beginDrag(PanelField, int firstChannel, int endChannel);
    bool dragHolds();
    void drag(const std::function<float(float start)>& valueFor);

    EditViewModel& model;
    LayerChannels layerChannels;
    std::vector<RoomRow> shownRows;
    state::LayerBlock layerBlock;
    std::string stackedName;
    std::optional<Drag> current;
};

} // namespace bt6::ui::edit
