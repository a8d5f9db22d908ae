#pragma once

#include "ui/mix/StripHost.h"
#include "ui/widgets/buttons/B6Toggle.h"
#include "ui/widgets/undo/ParameterButtonUndo.h"

#include "params/Catalogue.h"

namespace bt6::ui::mix {

/// Shows one of a lane's two-state parameters. Each click is an undo step, and an Alt-click covers all lanes.
class UndoableToggle : public widgets::B6Toggle {
public:
    UndoableToggle(StripHost& host, int lane, const juce::String& name, std::string_view suffix, const juce::String& stepName)
        : B6Toggle(name), binding(host.apvts(), params::laneParamId(lane, suffix), *this, &host.paramUndo(), stepName,
                                  [this] { return inMouseUp && isAllLanesGesture(); })
    {
        allLanesEnabled = true;
        addAllLanesDragHint(*this);
    }

    void mouseUp(const juce::MouseEvent& event) override
    {
        const juce::ScopedValueSetter clicking(inMouseUp, true);
        B6Toggle::mouseUp(event);
    }

    /// After a click, an undo, automation or another lane's Alt-click has switched it.
    std::function<void()> onSwitched;

private:
    void buttonStateChanged() override
    {
        if (std::exchange(wasOn, getToggleState()) != getToggleState())
            juce::NullCheckedInvocation::invoke(onSwitched);
    }

    bool inMouseUp = false; ///< A press by keyboard never means all lanes.
    bool wasOn = false;
    shell::ParameterButtonUndo binding;
};

} // namespace bt6::ui::mix
