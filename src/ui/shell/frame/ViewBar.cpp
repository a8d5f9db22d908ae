/*
 * Draws the line along the bottom of the bar and places the tabs at the left and the caption at
 * the right, which stays hidden until it is given a text.
 */
#include "ui/shell/frame/ViewBar.h"

#include "ui/shell/frame/FrameMetrics.h"

namespace bt6::ui::shell {

ViewBar::ViewBar() : TitledComponent("View bar")
{
    addAndMakeVisible(tabs);
    addChildComponent(caption);
}

void ViewBar::paint(juce::Graphics& g)
{
    g.setColour(themeColour(ThemeColour::outline));
    g.fillRect(getLocalBounds().removeFromBottom(1));
}

void ViewBar::resized()
{
    auto area = getLocalBounds().reduced(barMargin, 0);
    tabs.setBounds(area.removeFromLeft(420));
    caption.setBounds(area.removeFromRight(260).withTrimmedBottom(2));
}

} // namespace bt6::ui::shell
