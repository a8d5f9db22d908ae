/*
 * Turns the current folder into a trail of named folders and lays the trail out as one row of
 * boxes. buildCrumbs picks the levels to name; layoutCrumbs measures their labels in the same type
 * styles that paintCrumbBar uses, so a change of style must be made in both. When room runs short,
 * the folders nearest the first box are collapsed first, and after that the last box shrinks.
 */
#include "ui/library/browse/Crumbs.h"

#include "core/Utf8.h"
#include "ui/library/browse/Entry.h"
#include "ui/widgets/theme/TypeSpec.h"

#include <algorithm>

namespace bt6::ui::library::browse {
namespace {

bool isInside(const std::string& path, const std::string& folder)
{
    // The added slash keeps "/home/ab" from counting as inside "/home/a".
    return !folder.empty() && (path == folder || path.starts_with(folder + "/"));
}

/// Only the mounted volume's own folders, not the mount point's parents.
constexpr const char* mountedVolumes = "/media";

constexpr int firstBoxX = 14, boxY = 36, boxHeight = 30, gap = 16, collapsedWidth = 22, narrowestLast = 40;

} // namespace

CrumbTrail buildCrumbs(bool favoritesMode, const std::string& currentFolder, const std::string& home,
                       const juce::String& rootLabel)
{
    if (favoritesMode)
        return {{{"Favorites", ""}}, Glyph::drive};
    auto segments = crumbSegments(currentFolder, rootLabel.toStdString());
    if (isInside(currentFolder, home)) {
        CrumbTrail trail{{{"Home", home}}, Glyph::house};
        // The home folder itself and its parents fail this test and drop out; the "Home" segment
        // already stands for them.
        for (auto& segment : segments)
            if (segment.second.starts_with(home + "/"))
                trail.segments.push_back(std::move(segment));
        return trail;
    }
    const std::string volumes = mountedVolumes;
    if (isInside(currentFolder, volumes)) {
        std::vector<NamedFolder> kept;
        for (const auto& segment : segments)
            if (segment.second.starts_with(volumes + "/"))
                kept.push_back(segment);
        // At "/media" itself nothing is kept, and the trail from the root stays.
        if (!kept.empty())
            segments = std::move(kept);
    }
    return {std::move(segments), Glyph::drive};
}

std::vector<CrumbBox> layoutCrumbs(const CrumbTrail& trail, int paneWidth)
{
    const auto& segments = trail.segments;
    const int n = static_cast<int>(segments.size());
    std::vector<CrumbBox> boxes;
    if (n == 0)
        return boxes;

    const int room = std::max(0, paneWidth - 28);
    const auto label = [&](int i) { return core::utf8(segments[static_cast<std::size_t>(i)].first); };
    const auto textOf = [&](int i) { return textWidthCeil(label(i), i == n - 1 ? type::noteStrong : type::bodySmall); };
    const auto widthOf = [&](int i) { return textOf(i) + (i == 0 ? 28 : 12); };

    int firstShown = n - 1;
    int used = widthOf(n - 1) + gap + widthOf(0);
    for (int i = n - 2; i >= 1; --i) {
        // Going back from the last folder, a folder is shown only if a collapsed box and two gaps
        // still fit beside it; at i = 1 nothing would stay hidden, so one gap is enough. Say the
        // first box is 60, the last 80, two middle ones 50 each and room is 270: folder 2 needs 50
        // + 54 + 156 = 260 and fits, folder 1 needs 50 + 16 + 222 = 288 and collapses.
        if (room < widthOf(i) + (i == 1 ? gap : collapsedWidth + 2 * gap) + used)
            break;
        firstShown = i;
        used += widthOf(i) + gap;
    }
    const bool collapses = n > 2 && firstShown > 1;

    int lastWidth = widthOf(n - 1);
    if (n > 1) {
        // 44 is the first box's padding of 28 and a gap of 16; 82 adds the collapsed box of 22 and
        // its gap.
        const int fixed = textOf(0) + (collapses ? 82 : 44);
        int middle = 0;
        for (int j = firstShown; j <= n - 2; ++j)
            middle += textOf(j) + 28;
        // At least 40 is kept, even if the row then runs past the room.
        lastWidth = std::max(narrowestLast, std::min(widthOf(n - 1), room - middle - fixed));
    }

    int x = firstBoxX;
    const auto place = [&](int width, std::string path, juce::String text, Glyph glyph) -> CrumbBox& {
        boxes.push_back({{x, boxY, width, boxHeight}, std::move(path), std::move(text), glyph, {}});
        x += width + gap;
        return boxes.back();
    };
    place(n == 1 ? lastWidth : widthOf(0), segments[0].second, label(0), trail.glyph);
    if (collapses) {
        auto& collapsed = place(collapsedWidth, {}, core::utf8("⋯"), Glyph::none);
        // Folders 1 to firstShown - 1 are hidden. The reference from place holds only until the
        // next box is added, so this must come before the loop.
        collapsed.hidden.assign(segments.begin() + 1, segments.begin() + firstShown);
    }
    // With one segment firstShown is 0, and starting there would place the first box twice.
    for (int j = n < 3 ? 1 : firstShown; j <= n - 1; ++j)
        place(j == n - 1 ? lastWidth : widthOf(j), segments[static_cast<std::size_t>(j)].second, label(j), Glyph::none);
    return boxes;
}

} // namespace bt6::ui::library::browse
