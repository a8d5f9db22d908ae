#pragma once

#include "ui/mix/strips/UndoableToggle.h"
#include "ui/widgets/buttons/B6IconButton.h"
#include "ui/widgets/services/Accessibility.h"

namespace bt6::ui::mix {

/// The frame of one effect: a header with its switch, and its owner's components stacked underneath.
class StripSection : public TitledComponent {
public:
    struct Metrics {
        int headerTop = 7, sidePad = 8, bottomPad = 6, headerHeight = 16;
        int itemGap = 6; ///< Above each item.
        int buttonSize = 14;
        float titleSize = 11.0f;
        TypeSpec badgeType = type::caps;
        int toggleWidth = 22, toggleHeight = 12;
    };

    /// `name` begins the accessible titles and the name of the switch's undo step.
    StripSection(StripHost&, int lane, juce::String title, juce::String name, std::string_view switchSuffix);

    /// A growing item also takes an equal share of the spare height.
    void addItem(Component&, int height, bool grow = false);
    int preferredHeight() const;

    /// Adds the button that solos the lane's input after this effect.
    void enablePreAudition(AuditionMode);
    void refreshPreview();

    /// Adds the expand button. A double-click on the panel does the same.
    void setExpandable(std::function<void()> onExpand);
    /// Hides the expand button, and gives its room to the title, while there is nothing to expand into; a double-click
    /// then does nothing either.
    void setExpandShown(bool);

    /// With a reason, it is shown over the dimmed content and nothing inside can be clicked.
    void setBlockedReason(const juce::String&);
    bool isLive() const { return toggle.getToggleState() && !isBlocked(); }

    void paint(juce::Graphics&) override;
    void paintOverChildren(juce::Graphics&) override;
    void resized() override;
    void mouseDoubleClick(const juce::MouseEvent&) override;

    juce::String badge; ///< At the right of the header.
    Metrics metrics;

protected:
    StripHost& host;
    const int lane;

private:
    struct Item {
        Component* component;
        int height;
        bool grow;
    };

    /// Lies over everything while the section is blocked. A parent cannot keep clicks from its children otherwise.
    struct Shield final : Component, juce::SettableTooltipClient {};

    bool isBlocked() const { return blockedReason.isNotEmpty(); }
    juce::Rectangle<int> headerArea() const;
    juce::Rectangle<int> contentArea() const;
    void layOutHeader();
    void layOutItems();
    void applyDimming();
    void paintHeading(juce::Graphics&) const;

    const juce::String title;
    juce::String blockedReason;
    AuditionMode previewMode = AuditionMode::Off;
    UndoableToggle toggle;
    widgets::B6IconButton previewButton, expandButton;
    Shield shield;
    juce::Rectangle<int> headingArea;
    std::vector<Item> items;
};

} // namespace bt6::ui::mix
