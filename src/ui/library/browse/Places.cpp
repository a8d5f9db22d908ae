/*
 * Assembles the places list from fixed entries, the library folders, the user's own folders and
 * the file-system roots. An empty path is the signal between the two steps: fromSystem blanks a
 * folder that is not there, and buildPlaces then leaves out its row.
 */
#include "ui/library/browse/Places.h"

#include "platform/UserFolders.h"

namespace bt6::ui::library::browse {

// Not every desktop makes these folders, and a row that opens nothing would only puzzle.
UserPlaces UserPlaces::fromSystem()
{
    // Applied to the four named folders below; home is passed on as the platform gives it.
    const auto existing = [](std::string path) {
        return !path.empty() && juce::File(juce::String::fromUTF8(path.c_str())).isDirectory() ? path : std::string();
    };
    return {.home = platform::homeFolder(),
            .desktop = existing(platform::desktopFolder()),
            .documents = existing(platform::documentsFolder()),
            .music = existing(platform::musicFolder()),
            .downloads = existing(platform::downloadsFolder())};
}

std::vector<PlaceEntry> buildPlaces(const std::vector<LibraryFolderEntry>& libraryFolders, const UserPlaces& user)
{
    std::vector<PlaceEntry> places{{.label = "PLACES", .isHeader = true}, {.label = "Favorites", .isFavorites = true}};
    // These rows are filtered by their flag alone, so a shown library folder with an empty path
    // still gets a row.
    for (const auto& folder : libraryFolders)
        if (folder.showInPlaces)
            places.push_back({.label = folder.label, .path = folder.path});
    const auto place = [&](const char* label, const std::string& path) {
        if (!path.empty())
            places.push_back({.label = label, .path = juce::String::fromUTF8(path.c_str())});
    };
    place("Home", user.home);
    place("Desktop", user.desktop);
    place("Documents", user.documents);
    place("Music", user.music);
    place("Downloads", user.downloads);
    places.push_back({.label = "DRIVES", .isHeader = true});

    juce::Array<juce::File> roots;
    // The roots are looked up on each call, so a newly attached drive appears once the list is
    // built again.
    juce::File::findFileSystemRoots(roots);
    for (const auto& root : roots)
        places.push_back({.label = rootLabel(root), .path = root.getFullPathName()});
    return places;
}

juce::String rootLabel(const juce::File& root)
{
    const auto label = root.getVolumeLabel();
    // Roots without a volume label all read "Computer"; only their paths tell them apart.
    return label.isEmpty() ? juce::String("Computer") : label;
}

} // namespace bt6::ui::library::browse
