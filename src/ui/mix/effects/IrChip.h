#pragma once

#include "ui/mix/StripHost.h"

namespace bt6::ui::mix {

/// Names a lane's impulse response, or says why the last choice failed, and opens the menu of the others.
class IrChip final : public juce::Button {
public:
    IrChip(StripHost&, int lane);

    /// Asks for the label again, which is also the button's text.
    void refresh() { setButtonText(host.irLabel(lane)); }

    void paintButton(juce::Graphics&, bool highlighted, bool down) override;

private:
    void showMenu();

    StripHost& host;
    const int lane;
};

} // namespace bt6::ui::mix
