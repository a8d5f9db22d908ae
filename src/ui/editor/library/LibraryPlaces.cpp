/*
 * Keeps the library's folder list in the settings and passes it on to the index hub, the
 * process-wide root folder and the views. An edit from the settings page works on a copy of the
 * stored locations; finishEdit stores and applies the copy if the change was accepted, and
 * otherwise leaves the settings alone and shows a message. Applying reads the settings again, so
 * storing has to come first. start applies the folders without scanning, and rescanOnOpening
 * requests the scans later. setBrowsePath separately follows the folder that is shown in the
 * browsers.
 */
#include "ui/editor/library/LibraryPlaces.h"

#include "core/Utf8.h"
#include "core/log/Log.h"
#include "library/folders/LibraryFolders.h"
#include "ui/editor/EditorContext.h"
#include "ui/editor/library/LibraryLink.h"

namespace bt6::ui::editor {
namespace {

constexpr std::uint16_t locationsTrace = 1814, openingTrace = 1794;

using Code = lib::LocationEdit::Code;

bool isFolder(const juce::File& chosen)
{
    return chosen != juce::File() && chosen.isDirectory();
}

// Compares the spelling exactly, without folderKey. The result points into the given vector, so
// the caller has to keep that alive; null means that the hub has no status for the path.
const lib::FolderStatus* statusOf(const std::vector<lib::FolderStatus>& statuses, const std::string& path)
{
    for (const auto& status : statuses)
        if (status.path == path)
            return &status;
    return nullptr;
}

// The last scan may be older than a move of the folder, which nothing reports until the next one.
bool isGone(const lib::FolderStatus* status, const std::string& path)
{
    // A folder without a status is judged by the disk alone. One that came back after the last
    // scan still counts as gone until the hub reports it present.
    return (status != nullptr && !status->present) || !juce::File(core::utf8(path)).isDirectory();
}

} // namespace

LibraryPlaces::LibraryPlaces(EditorContext& shared, LibraryLink& libraryLink, std::function<void()> onApplied)
    : editor(shared), link(libraryLink), applied(std::move(onApplied))
{}

void LibraryPlaces::start()
{
    auto& settings = editor.shell.viewState;
    const bool defaultExists = UiSettings::defaultFolderExists();
    auto locations = settings.libraryLocations();
    // Asked before anything is stored, since storing creates the key and would hide a first start.
    const bool hadKey = settings.hasLibraryLocations();
    const bool retired = locations.retireFallbackPath(defaultExists);
    // Writes only on a first start or when the fallback was dropped; if both hold, the log names
    // the dropped fallback.
    if (!hadKey || retired)
        storeLibraryLocations(locations, retired ? EditKind::FallbackRetired : EditKind::FirstStore, {});
    log::trace(locationsTrace, {static_cast<int>(EditKind::StartUp), static_cast<int>(locations.extraFolders.size()),
                                !locations.fallbackPath.empty(), defaultExists, 0});
    applyLibraryLocations(false);
}

void LibraryPlaces::fillSettingsHooks(shell::SettingsServices& hooks)
{
    hooks.libraryLocations = [this] { return libraryLocationsView(); };
    hooks.addLibraryLocation = [this] {
        // Clears the note of an earlier refusal as soon as a new choice begins, even if the
        // chooser is then cancelled.
        message = {};
        chooseLibraryLocation("Choose a folder to add to your sample library",
                              [this](const juce::File& chosen) { addLibraryLocation(chosen); });
    };
    hooks.removeLibraryLocation = [this](const juce::String& path) { removeLibraryLocation(path.toStdString()); };
    hooks.relocateLibraryLocation = [this](const juce::String& path) {
        message = {};
        // The old path is captured by value, because the answer comes after this hook has
        // returned.
        chooseLibraryLocation(
            "Choose where this folder is now",
            [this, old = path.toStdString()](const juce::File& chosen) { relocateLibraryLocation(old, chosen); });
    };
}

void LibraryPlaces::chooseLibraryLocation(const juce::String& title, std::function<void(const juce::File&)> chosen)
{
    const widgets::FileRequest request{widgets::FileRequest::Kind::OpenFolder, title,
                                       juce::File(core::utf8(editor.shell.viewState.primaryLibraryFolder()))};
    editor.choosers.choose(
        request, editor.lifetime.guard([chosen = std::move(chosen)](const widgets::FileChoosers::Chosen& files) {
            // A cancelled chooser delivers no file, and then nothing is edited or stored.
            if (!files.isEmpty() && files.getFirst() != juce::File())
                chosen(files.getFirst());
        }));
}

std::vector<lib::LibraryFolder> LibraryPlaces::currentFolders() const
{
    // Read from the settings on each call, so a change is seen as soon as it is stored.
    return editor.shell.viewState.libraryLocations().folders(UiSettings::defaultFolderExists());
}

void LibraryPlaces::addLibraryLocation(const juce::File& chosen)
{
    auto locations = editor.shell.viewState.libraryLocations();
    const auto path = chosen.getFullPathName().toStdString();
    // The edit changes only the local copy. Something that is not an existing folder is refused
    // here, before the locations are touched.
    const auto outcome = isFolder(chosen)
                             ? locations.addFolder(UiSettings::defaultFolderExists(), lib::FolderChoice::of(path))
                             : lib::LocationEdit{Code::Unreadable};
    finishEdit(locations, outcome, EditKind::Add, path);
}

void LibraryPlaces::removeLibraryLocation(const std::string& path)
{
    message = {};
    auto locations = editor.shell.viewState.libraryLocations();
    // finishEdit takes the locations by reference and so sees them after the removal, whichever
    // argument is evaluated first.
    finishEdit(locations, locations.removeFolder(UiSettings::defaultFolderExists(), path), EditKind::Remove, path);
}

void LibraryPlaces::relocateLibraryLocation(const std::string& oldPath, const juce::File& chosen)
{
    const bool defaultExists = UiSettings::defaultFolderExists();
    auto locations = editor.shell.viewState.libraryLocations();
    const auto folders = locations.folders(defaultExists);
    // Determined before the edit, which may replace the first folder. It only selects the kind
    // that is logged.
    const bool isMain = !folders.empty() && lib::folderKey(folders.front().path) == lib::folderKey(oldPath);
    const auto path = chosen.getFullPathName().toStdString();
    const auto outcome = isFolder(chosen)
                             ? locations.relocateFolder(defaultExists, oldPath, lib::FolderChoice::of(path))
                             : lib::LocationEdit{Code::Unreadable};
    finishEdit(locations, outcome, isMain ? EditKind::RelocateMain : EditKind::RelocateExtra, path);
}

void LibraryPlaces::finishEdit(const lib::LibraryLocations& edited, const lib::LocationEdit& outcome, EditKind kind,
                               const std::string& path)
{
    // Stored before it is applied, because applyLibraryLocations fetches the locations from the
    // settings and would otherwise pass on the old ones.
    if (outcome.accepted()) {
        message = {};
        storeLibraryLocations(edited, kind, path);
        applyLibraryLocations(true);
        return;
    }
    // A refused removal is shown but not logged. The numbers logged for other refusals describe
    // the stored locations, not the rejected copy.
    if (kind != EditKind::Remove) {
        const auto stored = editor.shell.viewState.libraryLocations();
        log::trace(locationsTrace,
                   {static_cast<int>(kind), static_cast<int>(stored.extraFolders.size()), !stored.fallbackPath.empty(),
                    UiSettings::defaultFolderExists(), static_cast<int>(outcome.code)},
                   path);
    }
    showLibraryLocationProblem(outcome);
}

void LibraryPlaces::showLibraryLocationProblem(const lib::LocationEdit& outcome)
{
    std::string name;
    if (!outcome.conflictingFolder.empty()) {
        auto folders = currentFolders();
        const auto key = lib::folderKey(outcome.conflictingFolder);
        // The name is looked up among the rows built from the whole list, so that the message uses
        // the name a row would have. A conflicting folder that is not listed is added to this
        // local copy just for that.
        if (std::ranges::none_of(folders, [&](const auto& folder) { return lib::folderKey(folder.path) == key; }))
            folders.push_back({outcome.conflictingFolder});
        for (const auto& row : lib::libraryLocationRows(folders))
            if (lib::folderKey(row.path) == key)
                name = row.name;
    }
    message = core::utf8(lib::locationEditMessage(outcome.code, name));
    refreshSettingsPage();
}

void LibraryPlaces::storeLibraryLocations(const lib::LibraryLocations& locations, EditKind kind,
                                          const std::string& path)
{
    auto& settings = editor.shell.viewState;
    settings.setLibraryLocations(locations);
    // Written out at once, so that the change does not depend on a later save.
    settings.saveNow();
    log::trace(locationsTrace,
               {static_cast<int>(kind), static_cast<int>(locations.extraFolders.size()),
                !locations.fallbackPath.empty(), UiSettings::defaultFolderExists(), 0},
               path);
}

// The root folder and the hub are updated before the applied callback and the settings page, so
// that both already find the new folders when they ask.
void LibraryPlaces::applyLibraryLocations(bool rescan)
{
    const bool defaultExists = UiSettings::defaultFolderExists();
    const auto locations = editor.shell.viewState.libraryLocations();
    const auto folders = locations.folders(defaultExists);
    lib::setLibraryRootFolder(juce::File(core::utf8(locations.root(defaultExists))));

    std::vector<std::string> paths;
    for (const auto& folder : folders)
        paths.push_back(folder.path);
    link.client().setRootFolders(paths);
    if (rescan)
        for (const auto& path : paths)
            link.client().requestFolderScan(path, false);

    juce::NullCheckedInvocation::invoke(applied);
    refreshSettingsPage();
}

void LibraryPlaces::rescanOnOpening()
{
    const auto& settings = editor.shell.viewState;
    const auto primary = settings.primaryLibraryFolder();
    log::trace(openingTrace,
               {!settings.getString("ui.library.path").empty(), juce::File(core::utf8(primary)).isDirectory()},
               primary);
    // Unlike the scans after an edit, these pass true as the second argument.
    for (const auto& folder : currentFolders())
        link.client().requestFolderScan(folder.path, true);
}

std::vector<library::LibraryFolderEntry> LibraryPlaces::buildLibraryPlaces() const
{
    const auto statuses = link.client().folderStatuses();
    std::vector<library::LibraryFolderEntry> places;
    for (const auto& row : lib::libraryLocationRows(currentFolders())) {
        const auto* status = statusOf(statuses, row.path);
        // Missing folders stay in the list and are only flagged, so the user can still see and
        // relocate them.
        places.push_back({core::utf8(row.name), core::utf8(row.path), !isGone(status, row.path)});
    }
    return places;
}

shell::SettingsServices::LibraryLocationsView LibraryPlaces::libraryLocationsView() const
{
    const auto statuses = link.client().folderStatuses();
    shell::SettingsServices::LibraryLocationsView view;
    bool first = true;
    for (const auto& row : lib::libraryLocationRows(currentFolders())) {
        const auto* status = statusOf(statuses, row.path);
        const bool missing = isGone(status, row.path);
        const auto counted = status != nullptr ? lib::libraryCountText(status->setCount, status->sampleCount)
                                               : lib::libraryCountText(0, 0);
        // std::exchange marks the first row and no other: three folders give true, false, false. A
        // missing folder shows "Not found" in place of a count from an older scan.
        view.rows.push_back({core::utf8(row.name), core::utf8(row.path),
                             core::utf8(missing ? std::string("Not found") : counted), std::exchange(first, false),
                             missing});
    }
    view.note = message;
    return view;
}

bool LibraryPlaces::setBrowsePath(const std::string& folder, bool rescanMatching)
{
    // A call made from one of the hooks below finds the flag set and returns false, which ends a
    // loop between browsers that follow each other. A path that is no folder is refused before
    // anything is stored.
    if (browsePathBusy || !juce::File(core::utf8(folder)).isDirectory())
        return false;
    // Restores the flag on leaving the method, by whichever way.
    const juce::ScopedValueSetter busy(browsePathBusy, true);

    editor.shell.viewState.setBrowsePath(folder);
    juce::NullCheckedInvocation::invoke(onBrowsePath, folder);
    if (rescanMatching)
        for (const auto& listed : currentFolders())
            if (lib::folderKey(listed.path) == lib::folderKey(folder))
                link.client().requestFolderScan(listed.path, false);
    link.client().setBrowseFolder(folder);
    juce::NullCheckedInvocation::invoke(afterBrowsePath);
    return true;
}

void LibraryPlaces::refreshSettingsPage() const
{
    // Null while there is no settings page, and then there is nothing to refresh.
    if (auto* page = editor.shell.settingsPage())
        page->refresh();
}

} // namespace bt6::ui::editor
