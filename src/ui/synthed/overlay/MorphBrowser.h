#pragma once

#include "ui/synthed/logic/MorphListing.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace bt6::ui::synthed {

class MorphCard;

/// The list of morph banks and folders that floats over the MORPH card. It lists names only; a double-clicked bank goes
/// to the morph card, which loads it. Message thread.
class MorphBrowser : public juce::Component {
public:
    static constexpr int rowHeight = 20, listInset = 4;

    /// Without an owner, double-clicks do nothing.
    explicit MorphBrowser(MorphCard* owner);

    /// Lists the current folder afresh.
    void rescan();
    void setSelectedPath(const std::string& path) { selectedPath = path; }
    /// -1 outside the rows.
    int rowAt(float y) const;

    void paint(juce::Graphics&) override;
    void mouseDown(const juce::MouseEvent&) override;
    void mouseDoubleClick(const juce::MouseEvent&) override;
    void mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    MorphCard* const owner;
    std::vector<logic::MorphRow> rows;
    juce::File folder;
    std::string selectedPath;
    int selectedRow = -1;
    float scroll = 0.0f;
    /// Shown instead of the list while it is not empty.
    juce::String message;

private:
    logic::MorphRoots askRoots() const;
    logic::MorphRoots roots() const;
    int contentHeight() const { return rowHeight * static_cast<int>(rows.size()) + 8; }
};

} // namespace bt6::ui::synthed
