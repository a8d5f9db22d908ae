#pragma once

#include "processor/Brontal6AudioProcessor.h"
#include "ui/shell/LaneSelection.h"

namespace bt6::ui::editor {

/// Keeps the selected lane and the lane that Live and Drum mode play the same. The selection leads, except after a
/// restore or a change of mode, and it waits for an export that runs. Kit mode comes back with the lane that it was left
/// with. Under the state lock.
class LaneFollower {
public:
    LaneFollower(Brontal6AudioProcessor& owner, shell::LaneSelection& laneSelection);

    void tick(bool sessionRestored);

private:
    void followProcessor(bool modeSwitched, bool kit);

    Brontal6AudioProcessor& processor;
    shell::LaneSelection& selection;
    int seenSwitchCount = -1;
    bool wasKit = false;
    std::optional<int> kitLane;
};

} // namespace bt6::ui::editor
