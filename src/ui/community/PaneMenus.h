#pragma once

#include "ui/community/logic/CommunityModel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <map>
#include <utility>

// The pop-up menus of the community toolbar: the sort keys, the three minimum filters and what to share. Each comes
// with the map from its item ids to what they choose. Message thread.
namespace bt6::ui::community {

struct SortMenu {
    juce::PopupMenu menu;
    std::map<int, std::uint8_t> keys;
};

/// Best match is greyed out without a recorded drum; the current sort is ticked.
SortMenu makeSortMenu(const logic::CommunityModel& model);

struct FilterMenu {
    juce::PopupMenu menu;
    std::map<int, std::pair<logic::MinimumFilter, std::uint32_t>>
        choices; ///< item id to (filter, value), "Any" being 0
};

FilterMenu makeFilterMenu(const logic::CommunityModel& model);

inline constexpr int shareOneItem = 1, shareFolderItem = 2;
juce::PopupMenu makeShareMenu();

} // namespace bt6::ui::community
