#pragma once

#include "ui/edit/view/PageLayout.h"

#include <functional>

namespace bt6::ui::edit {

/// Where the parts of the sample pane lie, in the pane's own pixels. Every size is whole and never negative.
struct SamplePaneLayout {
    struct Request {
        int width = 0, height = 0;
        PaneMode mode = PaneMode::Standard;
        bool mapOpen = true;
        bool rankedSearchRow = true; ///< The ranked list shows its own search row.
        int editQubWidth = 0;        ///< Best; 0 leaves EDIT QUB out.
        int tabsWidth = 0;           ///< Content.
        int disclosureTextWidth = 0; ///< Of "SIMILARITY MAP", rounded up.
        int categoryWidth = 0;       ///< Content.
        /// The included-library banner's height at a width; empty while the banner is hidden.
        std::function<int(int width)> bannerHeightFor;
    };

    static SamplePaneLayout of(const Request&);

    /// The map's height in the standard and roomy modes, for a body of `bodyHeight`.
    static int mapHeightFor(PaneMode, int bodyHeight, bool mapOpen, bool rankedSearchRow);

    juce::Rectangle<int> editQub, tabs, favourites, autoPreview, heatmap, disclosure;
    juce::Rectangle<int> maps, searchBox, fileBrowser, category, rankedList;
    juce::Rectangle<int> banner; ///< Empty while the banner is hidden.
};

} // namespace bt6::ui::edit
