/*
 * Keeps a list's selection as a set of paths, with focus and anchor as row numbers beside it.
 * Clicks rewrite all three, while selecting every file replaces only the paths. Row numbers mean
 * nothing once the rows change, so restore looks both up again from paths the caller supplies.
 */
#include "ui/library/browse/RowSelection.h"

#include <algorithm>

namespace bt6::ui::library::browse {

std::string pathAt(const std::vector<Entry>& rows, int index)
{
    return index >= 0 && index < static_cast<int>(rows.size()) ? rows[static_cast<std::size_t>(index)].path
                                                               : std::string();
}

int indexOfPath(const std::vector<Entry>& rows, std::string_view path)
{
    if (path.empty())
        return -1;
    const auto found = std::ranges::find(rows, path, &Entry::path);
    return found == rows.end() ? -1 : static_cast<int>(found - rows.begin());
}

void RowSelection::clear()
{
    paths.clear();
    focusIndex = anchorIndex = -1;
}

void RowSelection::selectOnly(const std::vector<Entry>& rows, int index)
{
    paths = {pathAt(rows, index)};
    focusIndex = anchorIndex = index;
}

void RowSelection::selectWithModifiers(const std::vector<Entry>& rows, int index, bool shift, bool ctrl)
{
    const int count = static_cast<int>(rows.size());
    if (index < 0 || index >= count)
        return;
    // Shift wins over Ctrl, and the anchor stays put so that the next shift click pivots on the
    // same row: anchor 2 with a click on 5 selects 2 to 5, then a click on 0 selects 0 to 2.
    // Without a usable anchor the click counts as unshifted.
    if (shift && anchorIndex >= 0 && anchorIndex < count) {
        paths.clear();
        for (int i = std::min(index, anchorIndex); i <= std::max(index, anchorIndex); ++i)
            paths.insert(rows[static_cast<std::size_t>(i)].path);
    } else {
        const auto& path = rows[static_cast<std::size_t>(index)].path;
        if (ctrl) {
            if (!paths.erase(path))
                paths.insert(path);
        } else {
            paths = {path};
        }
        anchorIndex = index;
    }
    focusIndex = index;
}

void RowSelection::selectAllFiles(const std::vector<Entry>& rows)
{
    paths.clear();
    for (const auto& row : rows)
        if (!row.isFolder())
            paths.insert(row.path);
}

void RowSelection::restore(const std::vector<Entry>& rows, const std::string& focusPath, const std::string& anchorPath)
{
    std::set<std::string> kept;
    for (const auto& row : rows)
        if (paths.contains(row.path))
            kept.insert(row.path);
    paths = std::move(kept);
    focusIndex = indexOfPath(rows, focusPath);
    anchorIndex = indexOfPath(rows, anchorPath);
    // The fallback is the lowest path in the set's order, which need not be the topmost selected
    // row.
    if (focusIndex < 0 && !paths.empty())
        focusIndex = indexOfPath(rows, *paths.begin());
    if (anchorIndex < 0)
        anchorIndex = focusIndex;
}

} // namespace bt6::ui::library::browse
