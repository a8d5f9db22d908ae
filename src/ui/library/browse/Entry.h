#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace juce {
class File;
}

// The rows of the file browser: what one folder, sample set or audio file shows, in which order, and which a search
// keeps. Plain values and pure functions; message thread only by use, not by need.
namespace bt6::ui::library::browse {

enum class EntryKind : std::uint8_t { folder = 0, qub = 1, audio = 2, unlisted = 3 };

/// What a list is sorted by; the numbers are the items of the sort menu less one.
enum class SortKey : std::uint8_t { name = 0, modified = 1, added = 2, size = 3, type = 4 };

/// One row of a browse list.
struct Entry {
    std::string name; ///< With its extension.
    std::string path; ///< Absolute, UTF-8; the key of selection, favourites and tags.
    EntryKind kind = EntryKind::unlisted;
    std::int64_t size = 0;     ///< Bytes; 0 for folders.
    std::int64_t modified = 0; ///< ms since 1970 UTC.
    std::int64_t added = 0;    ///< ms since 1970 UTC: when the file was made.
    std::string subtitle;      ///< A search hit's folder below the search root, '/'-separated.
    bool missing = false;      ///< A favourite whose file has gone.

    bool isFolder() const noexcept { return kind == EntryKind::folder; }
    bool operator==(const Entry&) const = default;
};

/// The kind a file of this name is listed as, by its extension alone.
EntryKind kindForName(std::string_view name);

/// "Take 2" before "Take 10": digit runs compare as numbers, letters without regard to case.
bool naturalLess(std::string_view a, std::string_view b);

/// Folders first in either direction; then the key; ties by name, ascending unless the key is the name.
bool entryLess(SortKey, bool ascending, const Entry& a, const Entry& b);

/// Stable: equal entries keep the order in which they were listed.
void sortEntries(std::vector<Entry>&, SortKey, bool ascending);

/// The entries whose names hold the query (A to Z without regard to case), sorted. An empty query keeps all.
std::vector<Entry> filterAndSort(const std::vector<Entry>&, std::string_view query, SortKey, bool ascending);

/// The row of a favourite whose file has gone; none for a name that would not be listed.
std::optional<Entry> missingEntry(std::string_view path, std::string_view name);

/// A search hit's folder below the root, '/'-separated; empty for a direct child or a path outside the root.
std::string relativeFolder(std::string_view root, std::string_view path);

/// The breadcrumbs of a path that begins with '/': the root with its label, then one (name, path) a folder level.
std::vector<std::pair<std::string, std::string>> crumbSegments(std::string_view path, std::string_view rootLabel);

/// What the file system says of one item.
struct ItemFacts {
    bool isDirectory = false;
    std::int64_t size = 0;
    std::int64_t modifiedMs = 0;
    std::int64_t createdMs = 0;
};

/// The row of an item, or none when it is not listed: hidden names, bundles, and files of other kinds.
std::optional<Entry> entryForDirectoryItem(std::string_view name, std::string_view path, const ItemFacts&);

/// The same, reading the facts from the disk. None when nothing is there.
std::optional<Entry> entryForPath(const juce::File&);

} // namespace bt6::ui::library::browse
