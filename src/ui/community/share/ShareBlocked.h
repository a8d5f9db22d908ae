#pragma once

#include "ui/community/logic/ShareSheetModel.h"
#include "ui/community/share/EditorAskCard.h"
#include "ui/community/share/ShareSheetHooks.h"
#include "ui/widgets/buttons/B6Button.h"

namespace bt6::ui::community {

/// The share sheet's body when the service found samples of a store library: which samples match, one dot each,
/// and three ways on: share a copy without them, replace them in the set editor, or write to support. A child of the
/// sheet over its whole area; only its buttons take clicks. Message thread.
class ShareBlocked final : public juce::Component {
public:
    ShareBlocked(logic::ShareSheetModel& model, ShareSheetHooks& hooks);

    /// Set by the sheet before every layout.
    juce::Rectangle<int> panelBounds;

    void refresh();

    void paint(juce::Graphics&) override;
    void resized() override;

    widgets::B6Button& shareWithout() noexcept { return shareWithoutButton; }
    widgets::B6Button& openEditor() noexcept { return openEditorButton; }
    widgets::B6Button& contact() noexcept { return contactButton; }
    EditorAskCard& ask() noexcept { return askCard; }

private:
    void drawMatchList(juce::Graphics&, juce::Rectangle<int> area) const;

    logic::ShareSheetModel& model;
    ShareSheetHooks& hooks;
    widgets::B6Button shareWithoutButton{"SHARE WITHOUT THEM", widgets::B6Button::Variant::Primary};
    widgets::B6Button openEditorButton{"OPEN QUB EDITOR"};
    widgets::B6Button contactButton{"CONTACT SUPPORT"};
    EditorAskCard askCard;
};

/// The warning shield of the card, stroked in the warning colour.
void drawBlockedShield(juce::Graphics&, juce::Rectangle<float> box);

} // namespace bt6::ui::community
