#pragma once

#include "ui/widgets/services/Accessibility.h"

#include <cstdint>
#include <functional>

namespace bt6::ui::widgets {

/// The strip of equal-width text tabs that switches between the main views.
class B6ViewTabs : public TitledComponent {
public:
    explicit B6ViewTabs(const juce::StringArray& labels);

    /// -1 when there are no tabs.
    int selectedIndex() const noexcept { return selected; }

    /// Ignores an index that is out of range or already selected.
    void setSelected(int index, bool notify);

    /// A hidden tab takes no room: the shown tabs close up from the left. It is neither drawn nor clicked.
    void setTabShown(int index, bool shown);

    /// Shows or hides the dot that calls attention to a tab.
    void setDot(int index, bool shown);

    /// Empty for a hidden tab.
    juce::Rectangle<int> tabBounds(int index) const;

    /// -1 when the point is in no tab.
    int tabAt(juce::Point<int>) const;

    /// Empty while the tab has no dot.
    juce::Rectangle<float> dotBounds(int index) const;

    void mouseMove(const juce::MouseEvent&) override;
    void mouseExit(const juce::MouseEvent&) override;
    void mouseDown(const juce::MouseEvent&) override;
    void paint(juce::Graphics&) override;

    const juce::StringArray labels;
    std::function<void(int index)> onSelect;

private:
    bool isTabShown(int index) const noexcept { return (hiddenMask & (1u << index)) == 0; }
    juce::Rectangle<int> labelArea(int index) const;
    void paintUnderline(juce::Graphics&) const;

    int selected;
    int hovered = -1;
    std::uint32_t dotMask = 0;
    std::uint32_t hiddenMask = 0;
};

} // namespace bt6::ui::widgets
