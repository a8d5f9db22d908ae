/*
 * Passes the lane choice between the shell's selection and the processor on each tick. A mode
 * switch or a restore is handled first, in followProcessor, so that the old selection does not
 * overwrite the processor's lane. After that, outside Kit mode, the selection is handed to the
 * processor.
 */
#include "ui/editor/frame/LaneFollower.h"

#include "processor/Loadout.h"

namespace bt6::ui::editor {

LaneFollower::LaneFollower(Brontal6AudioProcessor& owner, shell::LaneSelection& laneSelection)
    : processor(owner), selection(laneSelection)
{
    if (!processor.context().isKitInputMode())
        selection.select(processor.context().currentLane);
}

void LaneFollower::tick(bool sessionRestored)
{
    auto& loadout = processor.loadout();
    const bool kit = loadout.modes.inputModeIsAllLanes();
    const int switchCount = loadout.modeSwitch.modeSwitchCount();
    const bool modeSwitched = std::exchange(seenSwitchCount, switchCount) != switchCount;

    if (modeSwitched || sessionRestored)
        followProcessor(modeSwitched, kit);
    if (kit)
        kitLane = selection.current();
    // The take, the set and the hits go over to the lane picked only once an export that runs has ended with them.
    else if (selection.current() != processor.context().currentLane && !processor.context().renderingFile)
        loadout.currentLane.setCurrentLane(selection.current());
}

void LaneFollower::followProcessor(bool modeSwitched, bool kit)
{
    const bool cameFromKit = std::exchange(wasKit, kit);
    if (!kit) {
        // Saved before the selection is overwritten: leaving Kit on lane 5 with the processor on
        // lane 2 keeps 5 and selects 2, and a direct return to Kit selects 5.
        if (modeSwitched || cameFromKit)
            kitLane = selection.current();
        selection.select(processor.context().currentLane);
    } else if ((modeSwitched || !cameFromKit) && kitLane) {
        selection.select(*kitLane);
    }
}

} // namespace bt6::ui::editor
