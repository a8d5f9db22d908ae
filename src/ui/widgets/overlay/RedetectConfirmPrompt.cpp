/*
 * Puts a yes-or-no question on a card sized to its text. Buttons and keys all end in one method,
 * which claims the answer before it calls the hook, so a second click or key press reports
 * nothing.
 */
#include "ui/widgets/overlay/RedetectConfirmPrompt.h"

namespace bt6::ui::shell {

RedetectConfirmPrompt::RedetectConfirmPrompt(Hooks hooks)
    : PromptCard("Re-detect hits", "Re-detect hits?", std::move(hooks.onDismissed)), onAnswer(std::move(hooks.onAnswer))
{
    // Only the two callbacks have been moved out of the hooks, so the text is still intact here.
    setDescription(hooks.body);
    redetectButton.onClick = [this] { answer(true); };
    cancelButton.onClick = [this] { answer(false); };
    addAndMakeVisible(redetectButton);
    addAndMakeVisible(cancelButton);

    juce::AttributedString text;
    text.append(hooks.body, makeFont(type::body), themeColour(ThemeColour::textMuted));
    body.createLayout(text, contentWidth);

    constexpr int heightWithoutBody = 116;
    // Rounding up keeps the last line whole: a text 35.2 px high gives 116 + 36 = 152.
    setSize(cardWidth, heightWithoutBody + static_cast<int>(std::ceil(body.getHeight())));
}

void RedetectConfirmPrompt::answer(bool confirmed)
{
    if (claimAnswer() && onAnswer)
        onAnswer(confirmed);
}

void RedetectConfirmPrompt::paint(juce::Graphics& g)
{
    PromptCard::paint(g);
    body.draw(g, {margin, textTop, contentWidth, body.getHeight()});
}

void RedetectConfirmPrompt::resized()
{
    layOutButtons({&cancelButton, &redetectButton});
}

bool RedetectConfirmPrompt::keyPressed(const juce::KeyPress& key)
{
    const bool declines = key == juce::KeyPress::returnKey || key == juce::KeyPress::escapeKey;
    if (declines)
        answer(false);
    return declines;
}

} // namespace bt6::ui::shell
