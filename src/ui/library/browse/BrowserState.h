#pragma once

#include "ui/library/browse/FolderHistory.h"
#include "ui/library/browse/FolderListing.h"
#include "ui/library/browse/Places.h"
#include "ui/library/browse/RowSelection.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <string>
#include <vector>

namespace bt6::ui::library::browse {

/// What twin file browsers mirror: where the pane is, what is selected and how the rows are ordered and filtered.
/// The rows themselves stay out, since most changes leave them as they are.
struct TwinState {
    juce::String folder;
    juce::String libraryFolder;
    std::vector<LibraryFolderEntry> libraryFolders;
    FolderHistory folders;
    RowSelection selected;
    std::string revealPath; ///< The row to select and scroll to once the pane can show it.
    std::uint64_t revealRequest = 0;
    int storedOffset = 0; ///< Scroll position less the header strip, so that a compact twin shows the same rows.
    FolderListing listing; ///< Sort order and search; one walk serves both twins.
};

} // namespace bt6::ui::library::browse
