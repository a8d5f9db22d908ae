#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace bt6::ui::edit {

/// Dims a control that may not be used and lets clicks through it.
inline void setUsable(juce::Component& control, bool usable, float dimmedAlpha)
{
    control.setInterceptsMouseClicks(usable, usable);
    control.setAlpha(usable ? 1.0f : dimmedAlpha);
}

} // namespace bt6::ui::edit
