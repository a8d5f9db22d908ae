/*
 * Produces the browser's rows from one of three sources: the subtree walk's results, the
 * favourites, or the folder's direct children. A folder search reads only what the walk has
 * gathered, so it has no rows until a walk is started; the other two sources are read afresh on
 * each listing.
 */
#include "ui/library/browse/FolderListing.h"

#include "core/Utf8.h"

#include <algorithm>

namespace bt6::ui::library::browse {
namespace {

std::string nameAfterLastSlash(const std::string& path)
{
    // Without a slash, rfind gives npos, which wraps to 0 here and returns the whole path;
    // "/a/kick.wav" gives "kick.wav".
    return path.substr(path.rfind('/') + 1);
}

std::vector<Entry> favouriteEntries(const std::vector<juce::File>& files)
{
    std::vector<Entry> gathered;
    for (const auto& file : files) {
        const auto path = file.getFullPathName().toStdString();
        if (!path.empty() && file.exists()) {
            // A file that exists but gets no entry is dropped, not listed as missing.
            if (auto entry = entryForPath(file))
                gathered.push_back(std::move(*entry));
        } else if (auto entry = missingEntry(path, nameAfterLastSlash(path))) {
            gathered.push_back(std::move(*entry));
        }
    }
    return gathered;
}

std::vector<Entry> folderEntries(const juce::String& folder)
{
    std::vector<Entry> gathered;
    const juce::File current(folder);
    if (folder.isEmpty() || !current.isDirectory())
        return gathered;
    for (const auto& child :
         current.findChildFiles(juce::File::findFilesAndDirectories, false, "*", juce::File::FollowSymlinks::yes))
        if (auto entry = entryForPath(child))
            gathered.push_back(std::move(*entry));
    return gathered;
}

} // namespace

std::vector<Entry> FolderListing::list(const juce::String& folder, bool favoritesMode,
                                       const std::function<std::vector<juce::File>()>& favourites)
{
    if (searching() && !favoritesMode) {
        // Records how far the walk had got when these rows were made.
        walkShownCount = walk ? walk->added : 0;
        return walk ? filterAndSort(walk->results, searchText, sortKey, ascending) : std::vector<Entry>{};
    }

    auto gathered = !favoritesMode ? folderEntries(folder)
                    : favourites   ? favouriteEntries(favourites())
                                   : std::vector<Entry>{};
    if (favoritesMode && searching())
        return filterAndSort(gathered, searchText, sortKey, ascending);
    sort(gathered);
    return gathered;
}

void FolderListing::sort(std::vector<Entry>& rows) const
{
    sortEntries(rows, sortKey, ascending);
}

void FolderListing::startWalk(const std::string& folder)
{
    walk = std::make_shared<SubtreeWalk>(folder);
    walkShownCount = 0;
}

void FolderListing::endSearch()
{
    // Releases only this reference; a walk shared elsewhere lives on.
    walk.reset();
    searchText.clear();
    savedBrowse.reset();
    walkShownCount = 0;
}

void FolderListing::forgetTrashed(const std::vector<juce::File>& files)
{
    if (!walk)
        return;
    // Walk results are stored, so trashed files must be removed here or the next listing would
    // show them again. A file that could not be moved still exists and keeps its row.
    std::erase_if(walk->results, [&](const Entry& entry) {
        return !entry.isFolder() && !juce::File(core::utf8(entry.path)).exists() &&
               std::ranges::any_of(
                   files, [&](const juce::File& file) { return file.getFullPathName().toStdString() == entry.path; });
    });
}

} // namespace bt6::ui::library::browse
