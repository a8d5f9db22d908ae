#pragma once

#include "ui/library/browse/Entry.h"

#include <set>
#include <string>
#include <vector>

namespace bt6::ui::library::browse {

/// The row's path, or empty for an index outside the rows.
std::string pathAt(const std::vector<Entry>& rows, int index);

/// The first row with exactly this path, or -1; an empty path gives -1.
int indexOfPath(const std::vector<Entry>& rows, std::string_view path);

/// The selected rows of a list, kept by path so that they survive a new listing. Message thread.
struct RowSelection {
    std::set<std::string> paths;
    int focusIndex = -1;  ///< Last clicked or stepped to; Return activates it.
    int anchorIndex = -1; ///< The fixed end of a shift range.

    void clear();

    /// The row alone, focused and anchored.
    void selectOnly(const std::vector<Entry>& rows, int index);

    /// Shift spans from the anchor, Ctrl toggles, neither selects the row alone. Nothing outside the rows.
    void selectWithModifiers(const std::vector<Entry>& rows, int index, bool shift, bool ctrl);

    /// Every row but the folders; focus and anchor stay.
    void selectAllFiles(const std::vector<Entry>& rows);

    /// After a new listing: paths that are gone drop out, and focus and anchor find their rows again.
    void restore(const std::vector<Entry>& rows, const std::string& focusPath, const std::string& anchorPath);

    bool contains(const std::string& path) const { return paths.contains(path); }

    bool operator==(const RowSelection&) const = default;
};

} // namespace bt6::ui::library::browse
