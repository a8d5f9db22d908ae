#pragma once

#include "ui/widgets/displays/NameTips.h"
#include "ui/widgets/services/Accessibility.h"

#include <functional>
#include <optional>
#include <vector>

namespace bt6::ui::widgets {

/// The segmented radio control: a row of text or icon segments of which one is lit.
class B6SegmentGroup : public TitledComponent, public juce::SettableTooltipClient, public NameTipSource {
public:
    enum class Style {
        Standard, ///< Segments in one pill-shaped track.
        Compact,  ///< Small, separate pills.
    };

    struct OnColors {
        juce::Colour fill, text;
    };

    /// The first item starts selected.
    B6SegmentGroup(const juce::StringArray& items, Style, const juce::String& name);

    int segmentCount() const noexcept { return items.size(); }

    /// -1 when there are no items.
    int selectedIndex() const noexcept { return selected; }

    /// Ignores an index that is out of range or already selected.
    void setSelectedIndex(int index, bool notify);

    /// Drops the icons and selects the item nearest to `wantedSelection`, without `onSelect`.
    void setItems(const juce::StringArray&, int wantedSelection);

    /// Segments take their natural widths instead of equal ones.
    void setFitToText(bool);

    void setSegmentEnabled(int index, bool enabled);
    void setSegmentTooltip(int index, const juce::String&);
    void setSegmentNameTip(int index, const juce::String&);
    /// Shown in place of the segment's text.
    void setSegmentIcon(int index, const juce::Path&);

    /// The sum of the natural widths.
    int contentWidth() const;
    juce::Rectangle<int> segmentBounds(int index) const;

    /// -1 when the point is in no segment.
    int segmentAt(juce::Point<int>) const;

    juce::String nameTipAt(juce::Point<int>) override;
    juce::String getTooltip() override;
    void mouseMove(const juce::MouseEvent&) override;
    void mouseExit(const juce::MouseEvent&) override;
    void mouseDown(const juce::MouseEvent&) override;
    void paint(juce::Graphics&) override;
    void enablementChanged() override { repaint(); }

    /// The colours of the selected segment; the accent when this is empty or answers nothing.
    std::function<std::optional<OnColors>(int index)> onColours;
    std::function<void(int index)> onSelect;

private:
    struct Extras {
        bool enabled = true;
        juce::String tooltip, nameTip;
        juce::Path icon;
    };

    bool isCompact() const noexcept { return style == Style::Compact; }
    const Extras& extrasOf(int index) const;
    void editExtras(int index, const std::function<void(Extras&)>& edit);
    void setHovered(int index);

    juce::Font segmentFont() const;
    bool canShrink(int index) const;
    int naturalWidth(int index) const;
    std::vector<juce::Rectangle<int>> layOut() const;

    void paintSegment(juce::Graphics&, int index, juce::Rectangle<float> bounds, juce::Rectangle<float> track) const;
    void paintSelection(juce::Graphics&, juce::Colour, juce::Rectangle<float> bounds, juce::Rectangle<float> track) const;

    juce::StringArray items;
    std::vector<Extras> extras;
    Style style;
    int selected = -1;
    int hovered = -1;
    bool fitToText = false;
};

} // namespace bt6::ui::widgets
