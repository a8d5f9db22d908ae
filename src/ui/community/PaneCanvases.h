#pragma once

#include "ui/community/CollectionsRail.h"
#include "ui/community/ListView.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace bt6::ui::community {

class CommunityPane;

/// A viewport that says when it scrolled.
class ScrollView : public juce::Viewport {
public:
    static constexpr int barWidth = 8;

    ScrollView();
    ~ScrollView() override;
    void visibleAreaChanged(const juce::Rectangle<int>&) override;
    std::function<void()> onScrolled;
};

/// A canvas that the pane paints and hit-tests, which marks the item under the pointer. The grid and the list share
/// the pane's record of where their buttons were last painted, since the pane shows one of them at a time.
class PaneCanvas : public juce::Component {
public:
    PaneCanvas(CommunityPane& owner, ListBoxes& paintedBoxes) : pane(owner), painted(paintedBoxes) {}
    void mouseMove(const juce::MouseEvent&) override;
    void mouseExit(const juce::MouseEvent&) override;
    int hovered = -1;

protected:
    /// The item at the point, -1 for none.
    virtual int itemAt(juce::Point<int>) const = 0;
    CommunityPane& pane;
    ListBoxes& painted;

private:
    void setHovered(int);
};

/// The cards, or the service state or the share card in their place.
class GridCanvas : public PaneCanvas {
public:
    using PaneCanvas::PaneCanvas;
    void paint(juce::Graphics&) override;
    void mouseDown(const juce::MouseEvent&) override;

private:
    int itemAt(juce::Point<int>) const override;
};

/// The list's rows.
class ListCanvas : public PaneCanvas {
public:
    using PaneCanvas::PaneCanvas;
    void paint(juce::Graphics&) override;
    void mouseDown(const juce::MouseEvent&) override;

private:
    int itemAt(juce::Point<int>) const override;
};

/// The collections beside the home grid; a press on one opens it.
class RailView : public juce::Component {
public:
    explicit RailView(CommunityPane&);
    void paint(juce::Graphics&) override;
    void mouseDown(const juce::MouseEvent&) override;

private:
    CommunityPane& pane;
    RailLayout layout;
};

/// The list's column heads; a press on one sorts by it.
class ListHeaderView : public juce::Component {
public:
    explicit ListHeaderView(CommunityPane&);
    void paint(juce::Graphics&) override;
    void mouseDown(const juce::MouseEvent&) override;

private:
    CommunityPane& pane;
};

} // namespace bt6::ui::community
