#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace bt6::ui::community {

/// Escape without Shift, Ctrl or Alt: the key that dismisses the community's cards and pages.
inline bool isPlainEscape(const juce::KeyPress& key) noexcept
{
    const auto modifiers = key.getModifiers();
    return key.getKeyCode() == juce::KeyPress::escapeKey && !modifiers.isShiftDown() && !modifiers.isCtrlDown() &&
           !modifiers.isAltDown();
}

} // namespace bt6::ui::community
