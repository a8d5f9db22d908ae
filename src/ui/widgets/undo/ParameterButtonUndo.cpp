/*
 * Binds a toggle button to a parameter in both directions and makes each click one undo step, if
 * there is a recorder. Parameter changes set the button silently; clicks go through the attachment
 * to the host.
 */
#include "ui/widgets/undo/ParameterButtonUndo.h"

namespace bt6::ui::shell {

ParameterButtonUndo::ParameterButtonUndo(juce::AudioProcessorValueTreeState& apvts, const juce::String& parameterId,
                                         juce::Button& button, ParamUndo* recorder, juce::String stepName,
                                         std::function<bool()> isAllLanes)
    : boundButton(button), undo(recorder), paramId(parameterId), undoName(std::move(stepName)),
      allLanes(std::move(isAllLanes)), attachment(*apvts.getParameter(parameterId), [&button](float value) {
          // Sending no notification keeps a parameter change from being taken for a click.
          button.setToggleState(value >= 0.5f, juce::dontSendNotification);
      })
{
    button.setClickingTogglesState(true);
    // The handler holds `this`, so this object must exist for as long as the button can be
    // clicked.
    button.onClick = [this] { buttonClicked(); };
    attachment.sendInitialUpdate();
}

void ParameterButtonUndo::buttonClicked()
{
    // The gesture begins before the parameter is set, so the old value is noted. The button itself
    // has already toggled by now.
    if (undo != nullptr)
        undo->begin({paramId});
    attachment.setValueAsCompleteGesture(boundButton.getToggleState() ? 1.0f : 0.0f);
    if (undo != nullptr)
        undo->commit(undoName, allLanes && allLanes());
}

} // namespace bt6::ui::shell
