#pragma once

#include "ui/library/browse/Entry.h"
#include "ui/library/browse/SubtreeWalk.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace bt6::ui::library::browse {

/// What a search began from, so that ending it goes back there.
struct SavedBrowseState {
    std::string folder;
    int scrollOffset = 0;
    std::set<std::string> selectedPaths;
    std::string focusPath, anchorPath;
};

/// How the file browser comes by its rows: a folder's children, the favourites, or what the search of the subtree
/// below the folder has found so far, filtered by the search text, all in the chosen order. It lists; the pane keeps
/// the selection and paces the walk. Twin panes each hold a copy, and one walk serves both. Message thread.
struct FolderListing {
    SortKey sortKey = SortKey::name;
    bool ascending = true;
    std::string searchText; ///< Empty when not searching.
    std::shared_ptr<SubtreeWalk> walk;
    std::uint64_t walkShownCount = 0; ///< How many entries the walk had found when the rows were last made.
    std::optional<SavedBrowseState> savedBrowse;

    bool searching() const noexcept { return !searchText.empty(); }

    /// The sorted rows: while searching outside the favourites, the walk's results that match; else the folder's
    /// children, or the favourites that `favourites` names (files that are gone as missing rows), those that match
    /// while searching. Nothing for a folder that is not a directory.
    std::vector<Entry> list(const juce::String& folder, bool favoritesMode,
                            const std::function<std::vector<juce::File>()>& favourites);

    void sort(std::vector<Entry>& rows) const;

    /// A new walk below the folder, with nothing of it shown yet.
    void startWalk(const std::string& folder);
    /// Drops the walk, the search text and what the search began from.
    void endSearch();
    /// The walk's results lose the files of these that are gone, as the rows of a search come from them.
    void forgetTrashed(const std::vector<juce::File>& files);
};

} // namespace bt6::ui::library::browse
