#pragma once

#include "ui/widgets/buttons/B6Button.h"
#include "ui/widgets/services/Accessibility.h"

namespace bt6::ui::widgets {

/// The face of everything that the overlay host shows as a card.
void paintCardFace(juce::Graphics&, juce::Rectangle<int> card);

/// Takes the keyboard as soon as it is on screen, so that Return and Escape reach it.
class FocusTakingComponent : public TitledComponent {
public:
    FocusTakingComponent(const juce::String& title, juce::AccessibilityRole);

    void visibilityChanged() override;
    void parentHierarchyChanged() override { visibilityChanged(); }
};

/// The base of a card that asks one question: a heading, room for a text, and a row of buttons at the bottom.
/// It is answered at most once and never closes itself.
class PromptCard : public FocusTakingComponent {
public:
    ~PromptCard() override;

    void paint(juce::Graphics&) override;

protected:
    static constexpr int cardWidth = 460;
    static constexpr int margin = 22;
    static constexpr int textTop = 48;
    static constexpr int contentWidth = cardWidth - 2 * margin;

    /// `onUnanswered` runs when the card is destroyed without an answer, as by a click outside it.
    PromptCard(const juce::String& title, juce::String heading, std::function<void()> onUnanswered);

    bool isAnswered() const noexcept { return answered; }

    /// True the first time only; the caller then reports its answer.
    bool claimAnswer() noexcept { return !std::exchange(answered, true); }

    /// Lines the buttons up from the right, and returns what is left of the row.
    juce::Rectangle<int> layOutButtons(std::initializer_list<widgets::B6Button*> rightToLeft) const;

private:
    const juce::String heading;
    const std::function<void()> onUnanswered;
    bool answered = false;
};

} // namespace bt6::ui::widgets
