/*
 * Draws a small card with a title, a body, one button and, while progress holds a value, a bar
 * with its percentage. Switching to a notice empties that value, so the same box then shows text
 * alone. The button reports to onCancel in both states, and the owner decides what a click means.
 */
#include "ui/edit/view/SimilarProgressBox.h"

namespace bt6::ui::edit {
namespace {

int percentOf(float progress) noexcept
{
    // Cuts the fraction off, so 0.999 reads 99% and 100% appears only at the full share.
    return static_cast<int>(progress * 100.0f);
}

} // namespace

SimilarProgressBox::SimilarProgressBox() : TitledComponent("Similar progress")
{
    setComponentID("Progress");
    setSize(width, height);
    button.setTooltip("Stop, and remove nothing");
    // Looks onCancel up at the click, so the owner may set it after construction.
    button.onClick = [this] { juce::NullCheckedInvocation::invoke(onCancel); };
    addAndMakeVisible(button);
}

void SimilarProgressBox::setTexts(const juce::String& newTitle, const juce::String& newBody)
{
    title = newTitle;
    body = newBody;
    setDescription(title + ". " + body);
    repaint();
}

void SimilarProgressBox::showNotice(const juce::String& newTitle, const juce::String& newBody,
                                    const juce::String& buttonText)
{
    // Without a value the bar isn't painted, and later calls of setProgress do nothing.
    progress.reset();
    setNameAndTitle(*this, "Similar notice");
    button.setCaption(buttonText);
    button.setTooltip({});
    setTexts(newTitle, newBody);
}

void SimilarProgressBox::setProgress(float share)
{
    share = std::clamp(share, 0.0f, 1.0f);
    // Skips repaints that would hardly show: going from 0.5 to 0.5005 keeps 50% and is dropped.
    // The stored share stays at 0.5 then, so small steps add up until they count.
    if (progress && (percentOf(share) != percentOf(*progress) || std::abs(share - *progress) >= 0.001f)) {
        progress = share;
        repaint();
    }
}

void SimilarProgressBox::paint(juce::Graphics& g)
{
    fillAndStrokeThemed(g, getLocalBounds().toFloat(), Theme::cardRadius, ThemeColour::popup, ThemeColour::outline);
    paintText(g, title, type::menu, ThemeColour::textStrong, {22, 20, 376, 20});
    paintText(g, body, type::body, ThemeColour::textMuted, {22, 40, 376, 18}, juce::Justification::centredLeft,
              Overflow::Ellipsis);
    if (progress)
        paintProgress(g);
}

void SimilarProgressBox::paintProgress(juce::Graphics& g) const
{
    const juce::Rectangle track(22, 72, 314, 10);
    paintText(g, juce::String(percentOf(*progress)) + "%", type::body, ThemeColour::text, {346, 72, 52, 10},
              juce::Justification::centredRight);

    const juce::Graphics::ScopedSaveState clip(g);
    // The clip can only shrink, so the full track must be drawn before the filled part. Both
    // passes fill the same rounded shape; at a share of 0.5 the second is cut straight at 157 of
    // 314 pixels.
    for (const auto& [colour, share] : {std::pair(ThemeColour::faint, 1.0f), std::pair(ThemeColour::accent, *progress)}) {
        g.reduceClipRegion(track.withWidth(static_cast<int>(share * static_cast<float>(track.getWidth()))));
        g.setColour(themeColour(colour));
        g.fillRoundedRectangle(track.toFloat(), cornerRadiusFor(track.toFloat(), Theme::pillRadius));
    }
}

void SimilarProgressBox::resized()
{
    button.setBounds(302, 100, 96, 30);
}

} // namespace bt6::ui::edit
