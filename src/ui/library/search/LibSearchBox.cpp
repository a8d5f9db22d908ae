/*
 * Wraps a one-line text editor that fills the component, paints a magnifier over its left end and
 * passes each user edit on through a callback. The editor holds the text, and the placeholder is
 * kept beside it so that a theme change can set the hint again in the new colour.
 */
#include "ui/library/search/LibSearchBox.h"

#include "ui/widgets/services/Accessibility.h"
#include "ui/widgets/theme/Paint.h"

namespace bt6::ui::library {
namespace {

constexpr int magnifierRoom = 28;
constexpr float magnifierStroke = 1.6f;

} // namespace

LibSearchBox::LibSearchBox()
{
    setNameAndTitle(*this, "Search qubs");
    setName("Library search");
    editor.setTitle("Search qubs");
    editor.setMultiLine(false);
    editor.setReturnKeyStartsNewLine(false);
    editor.setFont(makeFont(type::body));
    editor.setJustification(juce::Justification::centredLeft);
    // The indent keeps text and hint clear of the magnifier, which is painted over the editor.
    editor.setIndents(magnifierRoom, 0);
    themeChanged();
    Theme::instance().addListener(this);
    editor.addListener(this);
    addAndMakeVisible(editor);
}

LibSearchBox::~LibSearchBox()
{
    // The theme outlives this box and would otherwise keep a dangling listener.
    Theme::instance().removeListener(this);
}

void LibSearchBox::setPlaceholder(const juce::String& text)
{
    placeholder = text;
    editor.setTextToShowWhenEmpty(placeholder, themeColour(ThemeColour::textMuted));
    editor.repaint();
}

void LibSearchBox::setTextIfDifferent(const juce::String& text)
{
    // Without a notification, text set from outside does not come back through onTextChanged;
    // equal text is left alone so the caret stays put.
    if (editor.getText() != text)
        editor.setText(text, juce::dontSendNotification);
}

juce::Path magnifierPath(float width, float height)
{
    // A 200 by 28 box gives s = 28 and r = 5.04, with the circle centred at (14.32, 12.32) and the
    // handle running from about (17.9, 15.9) to (21.8, 19.8).
    const float room = std::min(width, static_cast<float>(magnifierRoom));
    const float s = std::min(height, room);
    const float r = 0.18f * s;
    const juce::Point centre(room / 2.0f - 0.06f * s + 2.0f, height / 2.0f - 0.06f * s);
    const auto handleStart = centre + juce::Point(0.7071f * r, 0.7071f * r);

    juce::Path path;
    path.addEllipse(centre.x - r, centre.y - r, 2.0f * r, 2.0f * r);
    path.startNewSubPath(handleStart);
    path.lineTo(handleStart + juce::Point(0.14f * s, 0.14f * s));
    return path;
}

void LibSearchBox::paintOverChildren(juce::Graphics& g)
{
    g.setColour(themeColour(ThemeColour::textMuted));
    g.strokePath(magnifierPath(static_cast<float>(getWidth()), static_cast<float>(getHeight())),
                 roundStroke(magnifierStroke));
}

void LibSearchBox::resized()
{
    editor.setBounds(getLocalBounds());
}

void LibSearchBox::textEditorTextChanged(juce::TextEditor&)
{
    if (onTextChanged)
        onTextChanged(editor.getText());
}

void LibSearchBox::themeChanged()
{
    using juce::TextEditor;
    editor.setColour(TextEditor::backgroundColourId, themeColour(ThemeColour::well));
    editor.setColour(TextEditor::textColourId, themeColour(ThemeColour::text));
    editor.setColour(TextEditor::outlineColourId, themeColour(ThemeColour::outline));
    editor.setColour(TextEditor::focusedOutlineColourId, themeColour(ThemeColour::outlineHover));
    editor.setColour(TextEditor::highlightColourId, themeColour(ThemeColour::accentWash));
    editor.setColour(TextEditor::highlightedTextColourId, themeColour(ThemeColour::textStrong));
    editor.setColour(juce::CaretComponent::caretColourId, themeColour(ThemeColour::accent));
    // The text colour set above applies to text entered later, so what is already in the field is
    // recoloured here.
    editor.applyColourToAllText(themeColour(ThemeColour::text));
    editor.setTextToShowWhenEmpty(placeholder, themeColour(ThemeColour::textMuted));
    repaint();
}

} // namespace bt6::ui::library
