#pragma once

#include <juce_graphics/juce_graphics.h>

#include <string>
#include <utility>
#include <vector>

namespace bt6::ui::library::browse {

/// The glyphs of the browser's chrome.
enum class Glyph : int { none = -1, back = 0, forward = 1, up = 2, house = 3, drive = 4 };

using NamedFolder = std::pair<std::string, std::string>; ///< (label, path)

/// The folders above the current one, as the breadcrumb bar names them.
struct CrumbTrail {
    std::vector<NamedFolder> segments;
    Glyph glyph = Glyph::drive; ///< Of the first box.
};

/// One laid-out box of the breadcrumb bar.
struct CrumbBox {
    juce::Rectangle<int> bounds;
    std::string path; ///< Empty for the box of collapsed folders.
    juce::String label;
    Glyph glyph = Glyph::none;
    std::vector<NamedFolder> hidden; ///< Only the collapsed box has them, outermost first.

    bool isCollapsed() const noexcept { return path.empty() && !hidden.empty(); }
};

/// "Favorites" alone in favourites mode; under the home folder "Home" and what lies below it; else from the root.
CrumbTrail buildCrumbs(bool favoritesMode, const std::string& currentFolder, const std::string& home,
                       const juce::String& rootLabel);

/// Boxes from x = 14 in a pane of this width; the middle folders collapse into one "⋯" box when they do not fit.
std::vector<CrumbBox> layoutCrumbs(const CrumbTrail&, int paneWidth);

} // namespace bt6::ui::library::browse
