#pragma once

#include "ui/shell/frame/LinkText.h"
#include "ui/shell/settings/SettingsCanvas.h"
#include "ui/widgets/buttons/PillButtons.h"
#include "ui/widgets/overlay/PromptCard.h"

namespace bt6::ui::shell {

/// The settings panel: a header, the scrolling cards and the version line. Every change is written at once.
class SettingsPage : public widgets::FocusTakingComponent, private juce::ChangeListener {
public:
    using Hooks = SettingsHooks;

    explicit SettingsPage(Hooks);
    ~SettingsPage() override;

    /// Re-reads all that the page shows, the library's folders included. Cheap enough for the editor's timer, which is
    /// how automation and other views reach the page.
    void refresh();

    void paint(juce::Graphics&) override;
    void resized() override;
    bool keyPressed(const juce::KeyPress&) override;

private:
    void changeListenerCallback(juce::ChangeBroadcaster*) override { refresh(); }

    /// A wide page has more columns, and its footer's texts move into the header.
    bool isWide() const noexcept { return getWidth() >= 1900; }
    int contentWidth() const noexcept;
    int footerY() const noexcept;

    SettingsModel model;
    widgets::B6BackPill backPill{"Back"};
    LinkText updateLink{"Update status", type::body};
    SettingsCanvas canvas{model};
    juce::Viewport viewport;
};

} // namespace bt6::ui::shell
