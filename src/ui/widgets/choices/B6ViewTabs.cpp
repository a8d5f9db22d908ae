/*
 * Lays out, draws and hit-tests a strip of text tabs. One selection, one hovered index and two bit
 * masks, for dots and hidden tabs, hold the state. Drawing and pointer handling both go through
 * tabBounds, so what is seen and what is clicked agree. A press runs tabAt, then setSelected,
 * which calls onSelect.
 */
#include "ui/widgets/choices/B6ViewTabs.h"

#include "ui/widgets/theme/Paint.h"

namespace bt6::ui::widgets {

B6ViewTabs::B6ViewTabs(const juce::StringArray& texts)
    : TitledComponent("View tabs"), labels(texts), selected(texts.isEmpty() ? -1 : 0)
{}

void B6ViewTabs::setSelected(int index, bool notify)
{
    // The range test comes first, so a bad index, such as the -1 from a press between tabs, leaves
    // the selection as it was.
    if (!juce::isPositiveAndBelow(index, labels.size()) || std::exchange(selected, index) == index)
        return;

    repaint();
    // The new index is already stored here, so a callback that reads selectedIndex gets the new
    // tab.
    if (notify && onSelect)
        onSelect(index);
}

void B6ViewTabs::setTabShown(int index, bool shown)
{
    // Each tab owns one bit of a 32-bit mask, so the index must lie from 0 to 31.
    const auto mask = shown ? hiddenMask & ~(1u << index) : hiddenMask | (1u << index);
    if (std::exchange(hiddenMask, mask) == mask)
        return;
    // The tabs may have shifted under a resting pointer; the next mouse move finds the hovered one
    // again.
    hovered = -1;
    repaint();
}

void B6ViewTabs::setDot(int index, bool shown)
{
    const auto mask = shown ? dotMask | (1u << index) : dotMask & ~(1u << index);
    if (std::exchange(dotMask, mask) != mask)
        repaint();
}

juce::Rectangle<int> B6ViewTabs::tabBounds(int index) const
{
    constexpr int gap = 4;
    if (!juce::isPositiveAndBelow(index, labels.size()) || !isTabShown(index))
        return {};
    // Every tab has the width of one share of the strip; the shown ones follow each other from the left.
    const int count = std::max(labels.size(), 1);
    // Hidden tabs still count here. With 4 labels in 412 pixels each tab is (412 - 12) / 4 = 100
    // wide; if tab 1 is hidden, tab 2 has place 1 and starts at 104.
    const int width = (getWidth() - gap * (count - 1)) / count;
    int place = 0;
    for (int i = 0; i < index; ++i)
        place += isTabShown(i) ? 1 : 0;
    return {place * (width + gap), 0, width, getHeight()};
}

juce::Rectangle<int> B6ViewTabs::labelArea(int index) const
{
    return tabBounds(index).withTrimmedBottom(2);
}

int B6ViewTabs::tabAt(juce::Point<int> point) const
{
    for (int i = 0; i < labels.size(); ++i)
        if (isTabShown(i) && tabBounds(i).contains(point))
            return i;
    return -1;
}

juce::Rectangle<float> B6ViewTabs::dotBounds(int index) const
{
    if ((dotMask & (1u << index)) == 0)
        return {};

    const auto font = makeFont(type::tab);
    const auto centre = labelArea(index).toFloat().getCentre();
    // The dot starts 1 pixel past the centred text: with the centre at 50 and text 40 wide, it
    // spans 71 to 79.
    return {centre.x + textWidth(labels[index], font) / 2.0f + 1.0f, centre.y - font.getAscent() / 2.0f - 4.0f, 8.0f, 8.0f};
}

void B6ViewTabs::mouseMove(const juce::MouseEvent& event)
{
    if (const int index = tabAt(event.getPosition()); std::exchange(hovered, index) != index)
        repaint();
}

void B6ViewTabs::mouseExit(const juce::MouseEvent&)
{
    hovered = -1;
    repaint();
}

void B6ViewTabs::mouseDown(const juce::MouseEvent& event)
{
    if (isEnabled())
        setSelected(tabAt(event.getPosition()), true);
}

void B6ViewTabs::paint(juce::Graphics& g)
{
    const ScopedDisabledLayer layer(g, *this);
    for (int i = 0; i < labels.size(); ++i) {
        if (!isTabShown(i))
            continue;
        const bool strong = i == selected || (i == hovered && isEnabled());
        paintText(g, labels[i], type::tab, strong ? ThemeColour::textStrong : ThemeColour::textMuted, labelArea(i),
                  juce::Justification::centred);
        g.setColour(themeColour(ThemeColour::accent));
        // Without a dot the bounds are empty and nothing is drawn.
        g.fillEllipse(dotBounds(i));
    }
    if (selected >= 0)
        paintUnderline(g);
}

void B6ViewTabs::paintUnderline(juce::Graphics& g) const
{
    // The band lies 6 to 4 pixels above the bottom edge, at 34 to 36 in a tab 40 high.
    const auto band = tabBounds(selected).removeFromBottom(6).removeFromTop(2).toFloat();
    const float width = std::min(textWidth(labels[selected], type::tab) + 8.0f, band.getWidth());
    const auto underline = band.withSizeKeepingCentre(width, 2.0f);
    paintGlow(g, underline, 1.0f, themeColour(ThemeColour::accent), 4.0f, 0.25f);
    g.setColour(themeColour(ThemeColour::accent));
    g.fillRoundedRectangle(underline, 1.0f);
}

} // namespace bt6::ui::widgets
