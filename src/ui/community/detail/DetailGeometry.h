#pragma once

#include "store/community/CatalogAnswers.h"

#include <juce_graphics/juce_graphics.h>

#include <string>

namespace bt6::ui::community {

/// Where everything of the detail page lies for a page of a given size, in page pixels. The painter and the click
/// handling read the same boxes, so that what is drawn is what answers. Sizes never go below 0. Pure.
struct DetailGeometry {
    static constexpr int top = 44; ///< below the back pill's bar
    static constexpr int sidebarWidth = 372;
    static constexpr int columnX = 28; ///< the left card's content, 22 px inside it
    static constexpr int auditionY = 354, auditionHeight = 40;
    static constexpr int headingY = 412;
    static constexpr int firstRowY = 436, rowPitch = 54, rowHeight = 46;
    static constexpr int starsFirst = 1, starsLast = 5;

    DetailGeometry(int pageWidth, int pageHeight);

    int width = 0, height = 0;
    int cw = 0;         ///< content width
    int ch = 0;         ///< content height
    int sx = 0, sw = 0; ///< the sidebar's left edge and width
    int lc = 0;         ///< the left card's width
    int iw = 0;         ///< the left column's inner width

    juce::Rectangle<int> leftCard() const { return {6, top, lc, ch}; }
    juce::Rectangle<int> sidebar() const { return {sx, top, sw, ch}; }
    /// TRY AGAIN of a failed load, 40 px below the left card's centre.
    juce::Rectangle<int> retryBox() const { return {lc / 2 - 54, ch / 2 + 69, 120, 30}; }
    juce::Rectangle<int> playButton() const { return {columnX, auditionY, std::min(iw, 40), auditionHeight}; }
    juce::Rectangle<int> velocityBar() const;
    juce::Rectangle<int> articulationRow(int index) const;
    /// PLAY of an articulation row.
    juce::Rectangle<int> playPill(int index) const;
    juce::Rectangle<int> previewChip(int index, int chip) const;
    juce::Rectangle<int> moreFrom(const std::string& handle) const;
    juce::Rectangle<int> like(const std::string& handle, std::uint64_t likes) const;
    /// The get pill and the get-and-load pill of the sidebar.
    juce::Rectangle<int> getPill() const { return {sx + 18, 62, std::max(0, sw - 36), 48}; }
    juce::Rectangle<int> loadPill() const { return {sx + 18, 120, std::max(0, sw - 36), 42}; }
    /// The user's own star k, 1 to 5.
    juce::Rectangle<int> starBox(int k) const { return {cw - 154 + 24 * k, 252, 22, 22}; }
    juce::Rectangle<int> termsCard() const { return {sx, 450, sw, 78}; }
    juce::Rectangle<int> tagRow() const { return {sx, 540, sw, 24}; }
    juce::Rectangle<int> creatorCard() const { return {sx, 576, sw, std::max(0, height - 610)}; }
    juce::Rectangle<int> reportLink() const { return {sx, top + ch - 18, 160, 18}; }
    /// The foot's line: the report notice or the report link.
    juce::Rectangle<int> footLine() const { return {sx, top + ch - 18, sw, 18}; }
};

/// The width of PLAY's pill on an articulation row.
int playPillWidth();

/// The dynamic group, 1 to `groups`, that a click at `x` picks on a bar that spans that many groups.
int velocityAt(juce::Rectangle<int> bar, int x, std::uint32_t groups);

} // namespace bt6::ui::community
