/*
 * Builds, sizes and draws the small box shown while live capture listens. The size is worked out
 * once from the first message; later messages only replace the text and repaint, and a click on
 * Cancel is passed on through the callback that the owner sets.
 */
#include "ui/qubedit/capture/ListeningBox.h"

#include "core/Utf8.h"
#include "ui/widgets/services/Accessibility.h"
#include "ui/widgets/theme/Paint.h"

#include <cmath>

namespace bt6::ui::qubedit {
namespace {

constexpr int narrowest = 340;
constexpr int boxHeight = 122;
constexpr float messageFont = 14.0f;

} // namespace

ListeningBox::ListeningBox()
{
    setNameAndTitle(*this, "Listening");
    // onCancel is looked up at each click, so the owner may set or replace it after construction.
    cancel.onClick = [this] {
        if (onCancel)
            onCancel();
    };
    addAndMakeVisible(cancel);
    // The 32 px are the 16 px margins that paint leaves on either side of the message. A text
    // 400.2 px wide gives 401 + 32 = 433; one of 308 px or less gives the narrowest width.
    const float width = textWidth(initialMessage, makeFont({messageFont, 400, 0.0f}));
    setSize(std::max(narrowest, static_cast<int>(std::ceil(width)) + 32), boxHeight);
}

juce::String ListeningBox::progressText(std::size_t captured, std::int32_t addedNow)
{
    juce::String text = juce::String(static_cast<juce::int64>(captured)) + " captured so far";
    if (addedNow >= 1)
        text << "  (+" << addedNow << ")";
    return text;
}

void ListeningBox::setMessage(const juce::String& text)
{
    shown = text;
    repaint();
}

void ListeningBox::resized()
{
    const int width = cancel.bestWidth();
    cancel.setBounds((getWidth() - width) / 2, getHeight() - 38 - 30, width, 30);
}

void ListeningBox::paint(juce::Graphics& g)
{
    fillAndStrokeThemed(g, getLocalBounds().toFloat(), Theme::cardRadius, ThemeColour::raised, ThemeColour::outline);
    g.setColour(themeColour(ThemeColour::textStrong));
    g.setFont(makeFont({16.0f, 700, 1.0f}));
    g.drawText(core::utf8("Listening\xE2\x80\xA6"), juce::Rectangle<int>(0, 16, getWidth(), 24),
               juce::Justification::centred, false);
    g.setColour(themeColour(ThemeColour::text));
    g.setFont(makeFont({messageFont, 400, 0.0f}));
    g.drawText(shown, juce::Rectangle<int>(16, 44, std::max(getWidth() - 32, 0), 20), juce::Justification::centred,
               false);
}

} // namespace bt6::ui::qubedit
