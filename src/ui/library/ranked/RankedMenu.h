#pragma once

#include "ui/widgets/sets/QubEntry.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace bt6::ui::library {

/// The items of a ranked row's context menu.
enum class RankedMenuItem { Preview = 1, Delete = 2, EditQub = 3, Favourite = 4, Share = 5 };

/// What the menu depends on besides the entry.
struct RankedMenuFacts {
    bool canPreview = false; ///< The model can audition the entry.
    bool editAllowed = true;
    bool canEdit = false;  ///< Someone takes "Edit QUB"; without it the item is left out.
    bool canShare = false; ///< Someone takes "Share to Community…".
};

struct RankedMenuLine {
    RankedMenuItem item;
    juce::String text;
    bool enabled = false;
};

/// The shown items in menu order.
std::vector<RankedMenuLine> rankedMenuLines(const QubEntry&, const RankedMenuFacts&);

/// Whether the item is shown and enabled for the entry; a menu answer for anything else is ignored.
bool isRankedMenuItemEnabled(RankedMenuItem, const QubEntry&, const RankedMenuFacts&);

} // namespace bt6::ui::library
