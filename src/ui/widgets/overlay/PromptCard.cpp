/*
 * Shares the card face, the keyboard grab and the answer bookkeeping among cards that ask a
 * question. A derived card claims the answer before it reports one; if none was claimed,
 * destruction runs the unanswered hook instead.
 */
#include "ui/widgets/overlay/PromptCard.h"

namespace bt6::ui::widgets {

void paintCardFace(juce::Graphics& g, juce::Rectangle<int> card)
{
    fillAndStrokeThemed(g, card.toFloat(), Theme::cardRadius, ThemeColour::popup, ThemeColour::outline);
}

FocusTakingComponent::FocusTakingComponent(const juce::String& title, juce::AccessibilityRole role)
    : TitledComponent(title, role)
{
    setWantsKeyboardFocus(true);
}

void FocusTakingComponent::visibilityChanged()
{
    // Focus held by a child counts too, so a text field in use keeps it.
    if (isShowing() && !hasKeyboardFocus(true))
        grabKeyboardFocus();
}

PromptCard::PromptCard(const juce::String& title, juce::String question, std::function<void()> whenUnanswered)
    : FocusTakingComponent(title, juce::AccessibilityRole::dialogWindow), heading(std::move(question)),
      onUnanswered(std::move(whenUnanswered))
{}

PromptCard::~PromptCard()
{
    // Claiming first keeps this hook from following a reported answer.
    if (claimAnswer() && onUnanswered)
        onUnanswered();
}

void PromptCard::paint(juce::Graphics& g)
{
    paintCardFace(g, getLocalBounds());
    paintText(g, heading, type::title, ThemeColour::textStrong, {margin, 20, contentWidth, 24},
              juce::Justification::centredLeft, Overflow::Ellipsis);
}

juce::Rectangle<int> PromptCard::layOutButtons(std::initializer_list<widgets::B6Button*> rightToLeft) const
{
    // 460 - 2 * 22 leaves 416 px, so the first button ends at x = 438.
    juce::Rectangle row(margin, getHeight() - 50, contentWidth, 30);
    for (auto* button : rightToLeft) {
        button->setBounds(row.removeFromRight(button->bestWidth()));
        row.removeFromRight(8);
    }
    return row;
}

} // namespace bt6::ui::widgets
