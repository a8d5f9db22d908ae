/*
 * Draws a dimmed backdrop with a centred card of heading, body text and one or two buttons. Paint
 * and resized both start from cardBounds and the same paddings, which keeps the text clear of the
 * button row. The buttons just run the callbacks they were given.
 */
#include "ui/widgets/overlay/EditorNotice6.h"

#include "ui/widgets/overlay/PromptCard.h"

namespace bt6::ui::shell {
namespace {

constexpr int paddingX = 20;
constexpr int paddingY = 16;
constexpr int buttonHeight = 30;
constexpr int bodyLines = 10;

} // namespace

EditorNotice6::EditorNotice6(const juce::String& heading, const juce::String& text, std::function<void()> onPrimary)
    : TitledComponent("Notice: " + heading, juce::AccessibilityRole::dialogWindow), title(heading), body(text)
{
    setName("Editor notice");
    setDescription(body);
    primaryButton.onClick = std::move(onPrimary);
    addAndMakeVisible(primaryButton);
    // The second button stays hidden until setButtons gives it a caption and an action.
    addChildComponent(laterButton);
}

void EditorNotice6::setButtons(const juce::String& primaryCaption, const juce::String& secondaryCaption,
                               std::function<void()> onSecondary)
{
    primaryButton.setCaption(primaryCaption);
    laterButton.setCaption(secondaryCaption);
    laterButton.onClick = std::move(onSecondary);
    laterButton.setVisible(true);
    // Button widths depend on the captions, so the row is laid out again.
    resized();
}

juce::Rectangle<int> EditorNotice6::cardBounds() const
{
    // The card leaves 20 pixels free on each side until it reaches 440 by 240: an editor of 400 by
    // 200 gets a card of 360 by 160.
    return getLocalBounds().withSizeKeepingCentre(std::min(getWidth() - 40, 440), std::min(getHeight() - 40, 240));
}

void EditorNotice6::paint(juce::Graphics& g)
{
    g.fillAll(themeColour(ThemeColour::scrim));
    paintSoftShadow(g, cardBounds().toFloat(), Theme::cardRadius);
    widgets::paintCardFace(g, cardBounds());

    auto area = cardBounds().reduced(paddingX, paddingY);
    paintText(g, title, type::title, ThemeColour::textStrong, area.removeFromTop(26), juce::Justification::centredLeft,
              Overflow::Ellipsis);
    g.setColour(themeColour(ThemeColour::text));
    const auto font = makeFont(type::body);
    g.setFont(font);
    const auto bodyArea = area.withTrimmedTop(6).withTrimmedBottom(buttonHeight + 12);
    // Left to itself, JUCE narrows a line of up to 1 / 0.7 widths onto one line rather than wrap it.
    const float width = juce::GlyphArrangement::getStringWidth(font, body);
    const auto lineWidth = static_cast<float>(bodyArea.getWidth());
    const bool wouldBeNarrowed =
        width > lineWidth && width * juce::Font::getDefaultMinimumHorizontalScaleFactor() < lineWidth;
    g.drawFittedText(body, bodyArea, juce::Justification::topLeft, bodyLines, wouldBeNarrowed ? 1.0f : 0.0f);
}

void EditorNotice6::resized()
{
    auto row = cardBounds().reduced(paddingX, paddingY).removeFromBottom(buttonHeight);
    primaryButton.setBounds(row.removeFromRight(primaryButton.bestWidth()));
    laterButton.setBounds(row.withTrimmedRight(8).removeFromRight(laterButton.bestWidth()));
}

} // namespace bt6::ui::shell
