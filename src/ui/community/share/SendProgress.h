#pragma once

#include "ui/community/logic/ShareSheetModel.h"
#include "ui/community/share/ShareSheetHooks.h"
#include "ui/widgets/buttons/B6Button.h"

namespace bt6::ui::community {

/// The share sheet's body once SHARE is pressed: the preview card, then the upload's progress or how it ended, with
/// the one action that fits. Sending goes on when the card is closed. A child of the sheet over its whole area; it
/// takes no clicks of its own. Message thread.
class SendProgress final : public juce::Component {
public:
    SendProgress(logic::ShareSheetModel& model, ShareSheetHooks& hooks);

    /// Set by the sheet before every layout.
    juce::Rectangle<int> panelBounds;

    void refresh();
    /// The outcome's action, by the model's stage.
    void pressAction();

    void paint(juce::Graphics&) override;
    void resized() override;

    widgets::B6Button& action() noexcept { return actionButton; }
    widgets::B6Button& mySharesAction() noexcept { return mySharesButton; }

private:
    void drawSending(juce::Graphics&, juce::Rectangle<int> area) const;

    logic::ShareSheetModel& model;
    ShareSheetHooks& hooks;
    widgets::B6Button closeButton{"CLOSE"};
    widgets::B6Button actionButton{"VIEW IT", widgets::B6Button::Variant::Primary};
    widgets::B6Button mySharesButton{"VIEW IN MY SHARES"};
};

} // namespace bt6::ui::community
