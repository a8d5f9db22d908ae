#pragma once

#include "ui/widgets/choices/B6SegmentGroup.h"

#include <functional>
#include <vector>

namespace bt6::ui::qubedit {

/// The place among `entries` entries that a segment dropped at `x` takes: slot s is before entry s, slot `entries`
/// after the last. `segments` are the strip's bounds, "ALL" first and "＋" last. Pure function.
int dropSlotAt(const std::vector<juce::Rectangle<int>>& segments, float x);

/// The room channel or articulation strip of the set editor: "ALL", one segment for each definition, then "＋".
/// A click selects, a drag sideways moves a definition, a right click asks for its menu and a double click for a
/// rename. Message thread.
class ReorderStrip : public widgets::B6SegmentGroup {
public:
    ReorderStrip();

    void mouseDown(const juce::MouseEvent&) override;
    void mouseDrag(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;
    void mouseDoubleClick(const juce::MouseEvent&) override;
    void paint(juce::Graphics&) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    /// Sets the segments, "ALL" and "＋" included, and selects the one nearest to `selection` without notifying.
    void setSegments(const juce::StringArray& labels, int selection);
    /// Hides the base's, which keeps no answer to ask.
    void setSegmentEnabled(int segment, bool enabled);
    bool isSegmentEnabled(int segment) const;

    /// One flash level (0 to 1) for each segment, of samples that just played; repaints when one changed.
    void setFlashLevels(std::vector<float> levels);

    /// Forgets a press or drag under way; the owner calls it when it sets the segments again.
    void resetDragState();

    bool isDragging() const { return dragging; }

    /// Entries counted from 0 without "ALL".
    std::function<void(int from, int to)> onReorder;
    std::function<void(int segment, juce::Point<int> screen)> onMenu;
    std::function<void(int segment)> onDoubleClick;
    std::function<void()> onPress;

private:
    bool isMovable(int segment) const;
    bool canAct() const;
    std::vector<juce::Rectangle<int>> segmentList() const;
    void paintDrag(juce::Graphics&);

    juce::StringArray segmentLabels;
    std::vector<bool> segmentEnabled;
    std::vector<float> segmentFlash;
    int pressedSegment = -1;
    bool pressMayDrag = false;
    bool dragging = false;
    int dropSlot = -1;
    float dragX = 0.0f;
};

} // namespace bt6::ui::qubedit
