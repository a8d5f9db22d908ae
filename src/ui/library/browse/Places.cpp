#include "ui/library/browse/Places.h"

#include "platform/UserFolders.h"

namespace bt6::ui::library::browse {

UserPlaces UserPlaces::fromSystem()
{
    return {.home = platform::homeFolder(),
            .desktop = platform::desktopFolder(),
            .documents = platform::documentsFolder(),
            .music = platform::musicFolder(),
            .downloads = platform::downloadsFolder()};
}

std::vector<PlaceEntry> buildPlaces(const std::vector<LibraryFolderEntry>& libraryFolders, const UserPlaces& user)
{
    std::vector<PlaceEntry> places{{.label = "PLACES", .isHeader = true}, {.label = "Favorites", .isFavorites = true}};
    for (const auto& folder : libraryFolders)
        if (folder.showInPlaces)
            places.push_back({.label = folder.label, .path = folder.path});
    const auto place = [&](const char* label, const std::string& path) {
        places.push_back({.label = label, .path = juce::String::fromUTF8(path.c_str())});
    };
    place("Home", user.home);
    place("Desktop", user.desktop);
    place("Documents", user.documents);
    place("Music", user.music);
    place("Downloads", user.downloads);
    places.push_back({.label = "DRIVES", .isHeader = true});

    juce::Array<juce::File> roots;
    juce::File::findFileSystemRoots(roots);
    for (const auto& root : roots)
        places.push_back({.label = rootLabel(root), .path = root.getFullPathName()});
    return places;
}

juce::String rootLabel(const juce::File& root)
{
    const auto label = root.getVolumeLabel();
    return label.isEmpty() ? juce::String("Computer") : label;
}

} // namespace bt6::ui::library::browse
