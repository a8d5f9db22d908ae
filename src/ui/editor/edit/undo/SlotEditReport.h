#pragma once

#include <juce_core/juce_core.h>

namespace bt6::ui::editor {

/// How an undoable change of a lane's slots tells its outcome, each time that it is done or undone. Both are required.
struct SlotEditReport {
    std::function<void(const juce::String& reason)> refused;
    std::function<void()> done;
};

} // namespace bt6::ui::editor
