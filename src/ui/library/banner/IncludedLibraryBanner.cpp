#include "ui/library/banner/IncludedLibraryBanner.h"

#include "ui/widgets/services/Accessibility.h"

namespace bt6::ui::library {
namespace {

constexpr int inset = 14, buttonHeight = 30, buttonGap = 8, textTop = 10, titleHeight = 20;
constexpr int trackHeight = 2, trackBottomRoom = 5;
constexpr TypeSpec titleType{14.0f, 700, 0.0f};

/// Places a button at the right end of `room` pixels that start at the inset, and takes its width from the room.
void placeAtRight(juce::Button& button, int bestWidth, int& room, int top)
{
    const int used = std::min(room, bestWidth);
    button.setBounds(inset + room - used + (used - bestWidth) / 2, top, bestWidth, buttonHeight);
    room -= used;
}

} // namespace

IncludedLibraryBanner::IncludedLibraryBanner()
{
    setTitle("Included QUB library");
    pauseButton.fillColour = ThemeColour::well;
    primaryButton.onClick = [this] { juce::NullCheckedInvocation::invoke(onPrimary); };
    pauseButton.onClick = [this] { juce::NullCheckedInvocation::invoke(onPause); };
    addAndMakeVisible(primaryButton);
    addAndMakeVisible(pauseButton);
    setVisible(false);
}

bool IncludedLibraryBanner::setContent(Content next)
{
    if (next == content)
        return false;
    const bool wasVisible = content.visible;
    const int oldHeight = preferredHeight();
    content = std::move(next);

    setVisible(content.visible);
    primaryButton.setCaption(content.primaryText);
    primaryButton.setEnabled(content.primaryEnabled);
    primaryButton.setVisible(content.primaryText.isNotEmpty());
    pauseButton.setVisible(content.showPause);
    resized();
    repaint();
    return wasVisible != content.visible || oldHeight != preferredHeight();
}

void IncludedLibraryBanner::resized()
{
    int room = std::max(0, getWidth() - 2 * inset);
    const int top = (std::max(0, getHeight()) - buttonHeight) / 2;
    if (content.primaryText.isNotEmpty()) {
        placeAtRight(primaryButton, primaryButton.bestWidth(), room, top);
        room -= std::min(room, buttonGap);
    }
    placeAtRight(pauseButton, pauseButton.bestWidth(), room, top);
}

void IncludedLibraryBanner::paint(juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    fillAndStrokeThemed(g, bounds, Theme::cornerRadius, ThemeColour::raised, ThemeColour::outline);

    int buttons = 0;
    if (content.primaryText.isNotEmpty())
        buttons += primaryButton.bestWidth() + buttonGap;
    if (content.showPause)
        buttons += pauseButton.bestWidth() + buttonGap;
    int textWidth = std::max(0, getWidth() - 2 * inset);
    textWidth -= std::min(textWidth, buttons);
    const int textHeight = std::max(0, getHeight() - 20);
    const int shownTitleHeight = std::min(titleHeight, textHeight);

    g.setColour(themeColour(ThemeColour::textStrong));
    g.setFont(makeFont(titleType));
    g.drawText(content.title, inset, textTop, textWidth, shownTitleHeight, juce::Justification::centredLeft, true);
    g.setColour(themeColour(ThemeColour::text));
    g.setFont(makeFont(type::bodySmall));
    g.drawText(content.note, inset, shownTitleHeight + textTop, textWidth, textHeight - shownTitleHeight,
               juce::Justification::centredLeft, true);

    if (content.progress >= 0.0f) {
        const auto track = juce::Rectangle<float>(
            static_cast<float>(inset), static_cast<float>(getHeight() - std::min(getHeight(), trackBottomRoom)),
            static_cast<float>(std::max(0, std::max(0, getWidth() - inset) - inset)), static_cast<float>(trackHeight));
        g.setColour(themeColour(ThemeColour::accentWash));
        g.fillRect(track);
        g.setColour(themeColour(ThemeColour::accent));
        g.fillRect(track.withWidth(track.getWidth() * std::clamp(content.progress, 0.0f, 1.0f)));
    }
}

} // namespace bt6::ui::library
