#pragma once

#include <juce_core/juce_core.h>

#include <string>
#include <vector>

namespace bt6::ui::library {

/// A sample-set library folder, as the owner of a file browser hands it in.
struct LibraryFolderEntry {
    juce::String label;
    juce::String path;
    bool showInPlaces = true; ///< It becomes a place between "Favorites" and "Home".

    bool operator==(const LibraryFolderEntry&) const = default;
};

/// A row of the places list: a header, "Favorites", or a folder to open.
struct PlaceEntry {
    juce::String label;
    juce::String path; ///< Empty for headers, for "Favorites" and for a folder the system does not name.
    bool isHeader = false;
    bool isFavorites = false;
};

namespace browse {

/// The user's own folders by the desktop's conventions; empty where there is none, or where it does not exist.
/// Nothing is created.
struct UserPlaces {
    std::string home, desktop, documents, music, downloads;

    static UserPlaces fromSystem();
};

/// "PLACES", "Favorites", the shown library folders, Home, Desktop, Documents, Music, Downloads (those that have a
/// path), then "DRIVES" and the file system's roots.
std::vector<PlaceEntry> buildPlaces(const std::vector<LibraryFolderEntry>& libraryFolders, const UserPlaces&);

/// The name of a file-system root in the places list and the breadcrumbs.
juce::String rootLabel(const juce::File& root);

} // namespace browse
} // namespace bt6::ui::library
