#pragma once

#include "ui/edit/view/PageLayout.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace bt6::ui::edit {

/// What the hit editor needs of the pane at its left, in which a lane's sample set is chosen.
class SidePane : public juce::Component {
public:
    virtual void setLane(int lane) = 0;
    virtual void setLayoutMode(PaneMode) = 0;

    /// A pane that shows its map is given more room where there is some.
    virtual bool isMapOpen() const = 0;
};

} // namespace bt6::ui::edit
