/*
 * Lays out and paints a centred question panel over a scrim, and hands a click on either button to
 * the callback its owner has set.
 */
#include "ui/community/share/EditorAskCard.h"

#include "ui/community/PlainEscape.h"
#include "ui/widgets/theme/Paint.h"

namespace bt6::ui::community {
namespace {

constexpr int panelWidth = 460, panelHeight = 150;

} // namespace

EditorAskCard::EditorAskCard()
{
    setName("Open the QUB editor");
    setTitle("Open the QUB editor");
    // The callback is looked up when the click comes, so the owner may set or change it after
    // construction. A click with none set does nothing.
    loadAndEdit.onClick = [this] {
        if (onAccept)
            onAccept();
    };
    cancel.onClick = [this] {
        if (onCancel)
            onCancel();
    };
    addAndMakeVisible(loadAndEdit);
    addAndMakeVisible(cancel);
}

void EditorAskCard::setBody(const std::string& text)
{
    body = juce::String::fromUTF8(text.c_str());
    repaint();
}

juce::Rectangle<int> EditorAskCard::panelBounds() const
{
    return {getWidth() / 2 - panelWidth / 2, getHeight() / 2 - panelHeight / 2, panelWidth, panelHeight};
}

void EditorAskCard::resized()
{
    const int centreX = getWidth() / 2, centreY = getHeight() / 2;
    const int accept = loadAndEdit.bestWidth();
    // The panel reaches 230 right of the centre and 75 below it, so 208 leaves a margin of 22 at
    // the right, and 23 + 34 leaves 18 at the bottom.
    loadAndEdit.setBounds(centreX + 208 - accept, centreY + 23, accept, 34);
    const int back = cancel.bestWidth();
    cancel.setBounds(loadAndEdit.getX() - 10 - back, centreY + 23, back, 34);
}

void EditorAskCard::paint(juce::Graphics& g)
{
    g.fillAll(themeColour(ThemeColour::scrim));
    const auto panel = panelBounds();
    fillAndStrokeThemed(g, panel.toFloat(), Theme::cardRadius, ThemeColour::popup, ThemeColour::outline);
    paintText(g, "Open the QUB editor", type::title, ThemeColour::textStrong,
              {panel.getX() + 22, panel.getY() + 18, 416, 26}, juce::Justification::centredLeft, Overflow::Ellipsis);
    g.setColour(themeColour(ThemeColour::text));
    g.setFont(makeFont(type::body));
    g.drawFittedText(body, {panel.getX() + 22, panel.getY() + 52, 416, 44}, juce::Justification::topLeft, 2, 1.0f);
}

bool FixAskCard::keyPressed(const juce::KeyPress& key)
{
    // Without a callback the key counts as unused, so JUCE offers it to the parent component.
    if (!isPlainEscape(key) || !onCancel)
        return false;
    onCancel();
    return true;
}

} // namespace bt6::ui::community
