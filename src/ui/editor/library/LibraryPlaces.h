#pragma once

#include "library/folders/LibraryLocations.h"
#include "ui/library/browse/Places.h"
#include "ui/shell/settings/SettingsHooks.h"

#include <juce_core/juce_core.h>

namespace bt6::core {
class LibraryIndexHub;
}

namespace bt6::ui::editor {

struct EditorContext;
class LibraryLink;

/// The folders of the user's sample library: the settings page's list of them, the edits made there, and what follows
/// when they change: the library root, the folders that the index holds, and the browse folder. Message thread.
class LibraryPlaces {
public:
    enum class EditKind { StartUp, Add, Remove, RelocateExtra, RelocateMain, FallbackRetired, FirstStore };

    /// `applied` runs after the locations have reached the index, so that rankings and lists start afresh.
    LibraryPlaces(EditorContext&, LibraryLink&, std::function<void()> applied);

    /// Reads the stored locations, stores them back where that is due, and gives them to the index without a rescan.
    void start();

    /// The settings page's hooks.
    void fillSettingsHooks(shell::SettingsServices&);

    shell::SettingsServices::LibraryLocationsView libraryLocationsView() const;
    /// As the file browsers offer them: a folder that the index finds missing is no place to go.
    std::vector<library::LibraryFolderEntry> buildLibraryPlaces() const;

    void addLibraryLocation(const juce::File& chosen);
    void removeLibraryLocation(const std::string& path);
    void relocateLibraryLocation(const std::string& oldPath, const juce::File& chosen);

    void applyLibraryLocations(bool rescan);

    /// As an editor opens: what changed in the folders while none was open is found, unless they were just scanned.
    void rescanOnOpening();

    /// The folder that both file browsers show. Returns false when it was ignored.
    bool setBrowsePath(const std::string& folder, bool rescanMatching);
    /// Told of each browse folder that `setBrowsePath` takes, for the panes to navigate.
    std::function<void(const std::string& folder)> onBrowsePath;
    /// Runs after the browse folder has changed.
    std::function<void()> afterBrowsePath;

private:
    void chooseLibraryLocation(const juce::String& title, std::function<void(const juce::File&)> chosen);
    void storeLibraryLocations(const lib::LibraryLocations&, EditKind, const std::string& path);
    void finishEdit(const lib::LibraryLocations&, const lib::LocationEdit&, EditKind, const std::string& path);
    void showLibraryLocationProblem(const lib::LocationEdit&);
    std::vector<lib::LibraryFolder> currentFolders() const;
    void refreshSettingsPage() const;

    EditorContext& editor;
    LibraryLink& link;
    const std::function<void()> applied;
    juce::String message;
    bool browsePathBusy = false;
};

} // namespace bt6::ui::editor
