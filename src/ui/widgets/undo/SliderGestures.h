#pragma once

#include "ui/widgets/sliders/B6Slider.h"
#include "ui/widgets/undo/ParamUndo.h"

namespace bt6::ui::shell {

/// Makes each drag, arrow key, typed value and reset of the slider one undo step.
///
/// Call it after setting `onValueChange`, which it keeps; it replaces the slider's other callbacks. `ids` is asked at
/// the start of each gesture, `allLanes` throughout, and `onChange` runs after each change within one. With a null
/// `undo` nothing is recorded. The result commits a gesture that is still open, and may be dropped.
std::function<void()> captureSliderGestures(widgets::B6Slider&, ParamUndo* undo, std::function<juce::StringArray()> ids,
                                            const juce::String& stepName, std::function<bool()> allLanes = {},
                                            std::function<void()> onChange = {});

std::function<void()> captureSliderGestures(widgets::B6Slider&, ParamUndo* undo, const juce::String& id,
                                            const juce::String& stepName, std::function<bool()> allLanes = {});

} // namespace bt6::ui::shell
