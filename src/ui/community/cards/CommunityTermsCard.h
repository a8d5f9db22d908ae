#pragma once

#include "ui/widgets/buttons/B6Button.h"

#include <functional>

namespace bt6::ui::community {

/// The community's terms of use and the question whether the user accepts them. It stores nothing: I AGREE and
/// NOT NOW (or Escape) go to its owner, which keeps the agreement in "ui.community.termsAgreed". In the library page
/// it stands in place of the community (in-page); before a share the shell shows it over the editor (overlay), a
/// dimmed backdrop with a centred panel. Message thread.
class CommunityTermsCard : public juce::Component {
public:
    enum class Presentation : std::uint8_t { inPage = 0, overlay = 1 };

    /// A button that leaves Return and Escape to the card.
    class TermsButton : public widgets::B6Button {
    public:
        TermsButton(const juce::String& text, Variant);
        bool keyPressed(const juce::KeyPress&) override { return false; }
    };

    /// The words of the terms, in the text column of the scrolled area.
    class Body : public juce::Component {
    public:
        Body();
        /// The height that the text needs at this width; the last width's answer is kept.
        int measure(int width);
        void paint(juce::Graphics&) override;
        std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

        int textX = 0;
        int textWidth = 0;

    private:
        int cachedWidth = -1;
        int cachedHeight = 0;
    };

    static constexpr const char* title = "Welcome to the Brontal Community";
    static constexpr const char* footer = "By pressing I AGREE, you accept the Brontal Community terms.";

    explicit CommunityTermsCard(Presentation);
    ~CommunityTermsCard() override;

    std::function<void()> onAgree;
    std::function<void()> onNotNow;

    /// The panel for the current size; the library page also draws its shadow behind it.
    juce::Rectangle<int> panelBounds();

    /// The whole text as a screen reader reads it, the footer included.
    static juce::String accessibleText();

    void paint(juce::Graphics&) override;
    void paintOverChildren(juce::Graphics&) override;
    void resized() override;
    bool keyPressed(const juce::KeyPress&) override;
    void visibilityChanged() override;
    void focusOfChildComponentChanged(FocusChangeType) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    const Presentation presentation;
    Body body;
    juce::Viewport viewport;
    TermsButton notNowButton{"NOT NOW", widgets::B6Button::Variant::Outlined};
    TermsButton agreeButton{"I AGREE", widgets::B6Button::Variant::Primary};

private:
    int textColumnWidth(int panelWidth) const;

    juce::Rectangle<int> footerTextArea;
};

} // namespace bt6::ui::community
