#pragma once

#include "ui/library/model/LibraryFilters.h"
#include "ui/library/model/LibraryLanes.h"
#include "ui/library/model/LibrarySelection.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace bt6::ui::library {

/// What two linked library models share, copied whole from the one that changed into the other: the lane and map
/// group shown, the view mode and filters, and the selection with the reveal and scroll requests of the panes.
struct LibraryPeerState {
    int lane = core::Lane::Snare;
    int heldGroup = 0;
    bool groupHeld = false;          ///< `heldGroup` stays on the map while the lane is in another group.
    std::uint64_t mapGeneration = 0; ///< Counts resets of the map.
    std::string mode = "map";        ///< "map", "browser" or "community".
    LibraryFilters filters;
    bool mapReady = true; ///< The feed has measured data for the map.

    // The selection and its reveal after a load or a pick.
    std::optional<LibrarySelection> selection;
    bool selectionPinned = false; ///< Set by a pick, never cleared; makes finding the selection strict.
    std::optional<LibrarySelection> lastLoadNotice;
    std::optional<LibrarySelection> loadedSelection;           ///< What the current lane holds, as last noticed.
    std::optional<std::vector<LibrarySelection>> lassoCapture; ///< The lasso as records, to survive list changes.
    std::string loadedPath;                                    ///< The set whose loading the user asked for.
    bool revealPending = false;
    std::uint64_t revealCount = 0;
    bool scrollOnReveal = false;         ///< The owner wants the list scrolled at the next reveal.
    std::uint64_t scrollRevealCount = 0; ///< `revealCount` of the last reveal that asked for scrolling.

    /// The shown map group.
    int mapGroup() const noexcept { return groupHeld ? heldGroup : mapGroupOf(lane); }
    bool isLaneInShownGroup(int ofLane) const noexcept { return mapGroupOf(ofLane) == mapGroup(); }
    /// The current lane when its group is shown, else the shown group's own lane.
    int primaryLane() const noexcept { return mapGroupOf(lane) == mapGroup() ? lane : primaryLaneOf(mapGroup()); }
};

} // namespace bt6::ui::library
