#pragma once

#include "ui/edit/card/PedalPositionRibbon.h"
#include "ui/edit/settings/TargetSnapshot.h"

namespace bt6::ui::edit {

/// Shows the hi-hat's ladder on a ribbon and turns the ribbon's gestures into edits. A cut drag writes live and ends
/// as one undo step; it is abandoned when the set or its rungs change under it.
class LadderEditor {
public:
    explicit LadderEditor(EditViewModel&);
    ~LadderEditor() { ribbon.cancelCutDrag(); }

    void refresh(bool shown);

    PedalPositionRibbon ribbon;

private:
    struct CutGesture {
        TargetSnapshot snapshot;
        std::vector<int> rungs;
        ArticulationSettings::LadderCuts before, after;
    };

    ArticulationSettings::LadderCuts currentCuts() const { return model.ladderRouting(core::Lane::Hat).percentages; }
    bool gestureHolds() const;
    void moveCut(int cut, int percent);
    void finishCutGesture();
    void cancelCutGesture();

    EditViewModel& model;
    std::optional<CutGesture> gesture;
};

} // namespace bt6::ui::edit
