#pragma once

#include "ui/widgets/undo/ParamUndo.h"

namespace bt6::ui::shell {

/// Binds a button to a two-state parameter: the button follows it, and each click is one undo step.
/// The parameter must exist, and the button must outlive the binding.
class ParameterButtonUndo {
public:
    /// `undo` may be null. `allLanes` is asked at each click.
    ParameterButtonUndo(juce::AudioProcessorValueTreeState&, const juce::String& parameterId, juce::Button&,
                        ParamUndo* undo, juce::String stepName, std::function<bool()> allLanes = {});

private:
    void buttonClicked();

    juce::Button& boundButton;
    ParamUndo* const undo;
    const juce::String paramId;
    const juce::String undoName;
    const std::function<bool()> allLanes;
    juce::ParameterAttachment attachment;
};

} // namespace bt6::ui::shell
