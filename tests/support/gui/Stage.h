#pragma once

#include "ui/widgets/theme/B6LookAndFeel.h"

namespace bt6::test {

/// Stands in for the editor around a view under test: the product's look-and-feel and background, and a root for menus
/// and typed values. Declare it before what it shows.
class Stage : public juce::Component {
public:
    Stage(int width, int height)
    {
        setLookAndFeel(&look);
        setSize(width, height);
        setVisible(true);
    }

    ~Stage() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        setLookAndFeel(nullptr);
    }

    /// Without bounds, the component fills the stage.
    void show(juce::Component& component, juce::Rectangle<int> bounds = {})
    {
        addAndMakeVisible(component);
        component.setBounds(bounds.isEmpty() ? getLocalBounds() : bounds);
    }

    void paint(juce::Graphics& g) override { g.fillAll(ui::themeColour(ui::ThemeColour::background)); }

private:
    ui::widgets::B6LookAndFeel look;
};

} // namespace bt6::test
