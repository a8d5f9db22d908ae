/*
 * Connects the views of the library page and of the optional sample pane with the services behind
 * them, mostly by filling callbacks. The constructor installs the page, gives each list model a
 * link object, sets the hooks and only then restores the browse folder, so that the hooks already
 * react to it. From there on user actions run from the views through the hooks to the services,
 * and changes in the index, the favourites or the folder come back the same way. tick polls for
 * import progress and for a change of the loaded set. editorClosing takes most hooks away again
 * before the destructor runs.
 */
#include "ui/editor/library/LibraryPageWiring.h"

#include "core/Utf8.h"
#include "core/log/Log.h"
#include "library/folders/LibraryFolders.h"
#include "library/importing/ImportRunner.h"
#include "library/index/Fingerprint.h"
#include "platform/PathText.h"
#include "processor/Loadout.h"
#include "processor/standalone/StandaloneWorkflow.h"
#include "processor/transport/HostTransport.h"
#include "sources/preview/PreviewPlayer.h"
#include "ui/editor/drops/FileDrops.h"
#include "ui/editor/library/AudioFilePreview.h"
#include "ui/editor/library/LibraryServices.h"
#include "ui/shell/pages/EditPage.h"
#include "ui/shell/pages/LibraryPage.h"

namespace bt6::ui::editor {
namespace {

enum ImportTrace : std::uint16_t {
    SetWritten = 1808,
    ImportProblem = 1809,
    SetLeftToMeasure = 1810,
    NotAudio = 1811,
    ImportSummary = 1813,
    FileFailure = 1817,
    SetsWithoutSamples = 1818,
};

/// The last value of a file failure's trace: errors here are always `errno` values.
constexpr int notWin32Error = 0;

/// The log shows this many of a long import's sets.
constexpr std::size_t mostTracedSets = 50;

using library::LibraryViewModel;
using library::QubEntry;

shell::LibraryPage& installPage(shell::ShellEditor& shell)
{
    // The reference is taken before the move, which leaves made empty. The page itself does not
    // change its address, so the reference holds for as long as the shell keeps the page.
    auto made = std::make_unique<shell::LibraryPage>(shell);
    auto& page = *made;
    shell.installPage(shell::ViewId::Library, std::move(made));
    return page;
}

edit::SamplePane* samplePaneOf(shell::ShellEditor& shell)
{
    // Null when there is no edit page or it has no pane. The constructor asks once and keeps the
    // answer, so a pane that appears later is not wired.
    auto* editPage = shell.workspace.page<shell::EditPage>(shell::ViewId::Edit);
    return editPage != nullptr ? editPage->samplePane() : nullptr;
}

/// Both files have a fingerprint of their content, and it is the same.
bool isSameContent(const std::string& a, const std::string& b)
{
    const auto first = lib::cachedFingerprint(a), second = lib::cachedFingerprint(b);
    return first && second && *first == *second;
}

/// What a finished import did, for the diagnostic log.
void traceImportOutcome(const core::ImportRunner::Outcome& outcome)
{
    const auto& written = outcome.writtenSets;
    const auto& unmeasured = outcome.unmeasuredSets;
    const auto failed = outcome.failures.size();
    // Of 120 written sets the first 50 are logged by name, while the summary below still gives
    // 120. The failures further down are not capped.
    for (std::size_t i = 0; i < std::min(written.size(), mostTracedSets); ++i)
        log::trace(SetWritten, {unmeasured.size()}, fs::fileName(written[i]));
    log::trace(ImportSummary, {written.size(), failed, outcome.unreadableAudioCount, outcome.notAudioCount,
                               outcome.stopped, written.size(), outcome.messageCode});
    if (outcome.messageCode != core::ImportFailureKind::None)
        log::trace(ImportProblem, {outcome.messageCode, failed, outcome.unreadableAudioCount, 0});
    if (outcome.notAudioCount > 0)
        log::trace(NotAudio, {outcome.notAudioCount});
    if (outcome.emptySetCount > 0)
        log::trace(SetsWithoutSamples, {outcome.emptySetCount});
    for (std::size_t i = 0; i < failed; ++i) {
        const auto& failure = outcome.failures[i];
        log::trace(ImportProblem, {outcome.messageCode, i, failed, failure.kind});
        // Failures that carry neither an error code nor a system error get no second line, as
        // there would be nothing to classify.
        if (const auto& error = failure.fileError; error.code != 0 || error.osError != 0)
            log::trace(FileFailure, {i, error.code, fs::classifyOsError(error.osError), error.osError, notWin32Error});
    }
    for (std::size_t i = 0; i < std::min(unmeasured.size(), mostTracedSets); ++i)
        log::trace(SetLeftToMeasure, {i, unmeasured.size()});
}

} // namespace

// The page is installed in the initialiser list because the body works on its views from the first
// lines on. Without a pane, the page alone is wired.
LibraryPageWiring::LibraryPageWiring(EditorContext& shared, LibraryServices& library)
    : editor(shared), services(library), page(installPage(shared.shell)), pane(samplePaneOf(shared.shell))
{
    editor.librarySnapshot = [this] { return services.link.client().snapshot(); };

    auto& view = page.libraryView;
    wireModel(view.matchModel, true);
    wireModel(view.browseModel, false);
    wireFileBrowser(view.fileBrowser);
    if (pane != nullptr) {
        wireModel(pane->matchModel, true);
        wireModel(pane->browseModel, false);
        wireFileBrowser(pane->fileBrowser);
    }
    wirePanes();
    wireServices();
    // The order is fixed as page match, page browse, pane match, pane browse; a missing pane
    // leaves null in the last two places.
    services.feeds.setModels({&view.matchModel, &view.browseModel, pane != nullptr ? &pane->matchModel : nullptr,
                              pane != nullptr ? &pane->browseModel : nullptr});
    // Has to follow wireServices, which sets onBrowsePath: through it the pane's browser moves to
    // the folder that the page's browser shows. A folder that no longer exists changes nothing.
    services.places.setBrowsePath(view.fileBrowser.currentFolder().toStdString(), false);
    services.places.rescanOnOpening();
}

LibraryPageWiring::~LibraryPageWiring()
{
    // The snapshot hook is the one that editorClosing leaves in place, so it keeps answering until
    // this object goes. It captures this and must not outlive it.
    editor.librarySnapshot = {};
}

// Empties callbacks that capture this and takes the models back from the feeds, so that the
// services do not call into views that are being closed.
void LibraryPageWiring::editorClosing()
{
    editor.syncLibraryToLane = {};
    editor.rescanFileBrowsers = {};
    services.onIndexChanged = services.onMapViewReset = {};
    services.feeds.onPanesFed = {};
    services.places.onBrowsePath = {};
    services.favourites.onChanged = {};
    services.import.onQueued = {};
    services.feeds.setModels({});
}

void LibraryPageWiring::wireServices()
{
    editor.syncLibraryToLane = [this](const std::string& path) { services.feeds.syncLibraryToLane(path); };
    editor.rescanFileBrowsers = [this] {
        for (auto* browser : fileBrowsers())
            browser->rescan();
    };
    services.onIndexChanged = [this] {
        services.feeds.rebuildLists();
        for (auto* browser : fileBrowsers()) {
            // The folder list is renewed before the rescan, so that the browser reads its files
            // with the new places already known.
            browser->setLibraryFolders(services.places.buildLibraryPlaces());
            browser->rescan();
        }
    };
    services.onMapViewReset = [this] {
        page.libraryView.matchModel.setLaneResetMap(page.libraryView.matchModel.shared.lane);
        if (pane != nullptr)
            pane->matchModel.setLaneResetMap(pane->matchModel.shared.lane);
    };
    services.feeds.onPanesFed = [this] { syncViews(); };
    services.places.onBrowsePath = [this](const std::string& folder) {
        const auto wanted = juce::String::fromUTF8(folder.c_str());
        // A browser that already shows the folder is skipped, which leaves the one where the user
        // navigated undisturbed. If navigateTo reports back through onFolderChanged, setBrowsePath
        // returns at once, as it is still busy with the outer call.
        for (auto* browser : fileBrowsers())
            if (browser->currentFolder() != wanted)
                browser->navigateTo(wanted, true);
    };
    // A changed favourite can show in the browsers and in the lists alike, so both are renewed;
    // the panes are refreshed after the lists they draw from.
    services.favourites.onChanged = [this] {
        for (auto* browser : fileBrowsers())
            browser->rescan();
        services.feeds.rebuildLists();
        services.feeds.refreshLibraryPanes();
    };
}

// The page's browser comes first and the pane's second, if there is one. The pointers refer to
// members of the views, so the vector is for use on the spot.
std::vector<library::FileBrowserPane*> LibraryPageWiring::fileBrowsers()
{
    if (pane == nullptr)
        return {&page.libraryView.fileBrowser};
    return {&page.libraryView.fileBrowser, &pane->fileBrowser};
}

void LibraryPageWiring::syncViews()
{
    page.libraryView.matchMap.syncWithModel();
    page.libraryView.browseMap.syncWithModel();
    page.libraryView.syncFromModel();
    if (pane != nullptr)
        pane->refreshPanes();
}

void LibraryPageWiring::wireFileBrowser(library::FileBrowserPane& browser)
{
    // Capturing this reference by reference binds the lambdas to the services' own object and not
    // to the local name, so they stay valid after this method returns. asArray is a local object
    // and is therefore captured by copy.
    auto& favourites = services.favourites;
    const auto asArray = [](const std::vector<juce::File>& files) {
        return juce::Array<juce::File>(files.data(), static_cast<int>(files.size()));
    };
    browser.listFavorites = [&favourites] {
        const auto files = favourites.favouritePaths();
        return std::vector<juce::File>(files.begin(), files.end());
    };
    browser.countFavorites = [&favourites, asArray](const std::vector<juce::File>& files) {
        return favourites.countFavourites(asArray(files));
    };
    browser.onAddFavorites = [&favourites, asArray](const std::vector<juce::File>& files) {
        favourites.setFavourites(asArray(files), true);
    };
    browser.onRemoveFavorites = [&favourites, asArray](const std::vector<juce::File>& files) {
        favourites.setFavourites(asArray(files), false);
    };
    // Navigating only records the folder; false means that no scan is requested for it.
    browser.onFolderChanged = [this](const juce::String& folder) {
        services.places.setBrowsePath(folder.toStdString(), false);
    };
    browser.onFilesTrashed = [this](const std::vector<juce::File>& files) { filesDeleted(files); };
    browser.setLibraryFolders(services.places.buildLibraryPlaces());
}

void LibraryPageWiring::previewEntry(const QubEntry& entry, int articulation)
{
    // Rows without a path, offers of sets that are not installed and folders have nothing to play
    // and are passed over silently.
    if (entry.path.empty() || entry.isUninstalledOffer() || juce::File(entry.path).isDirectory())
        return;
    auto& player = editor.processor.previewPlayer();
    if (fs::isAudioFileExtension(entry.path)) {
        // A sample that fails to play leaves only a log line, whereas a set that fails also brings
        // up the message below. The articulation matters for sets alone.
        if (!previewAudioFile(player, entry.path))
            log::trace(1798, {}, fs::fileName(entry.path));
        return;
    }
    const bool started = player.previewQub(entry.path, articulation);
    log::trace(1799, {started, articulation, static_cast<std::int64_t>(juce::Time::getMillisecondCounter())},
               fs::fileName(entry.path));
    // Asynchronous, so that the message thread goes on running while the box is open.
    if (!started)
        juce::AlertWindow::showMessageBoxAsync(juce::MessageBoxIconType::WarningIcon, "Preview unavailable",
                                               "This QUB could not be previewed.");
}

void LibraryPageWiring::wireModel(LibraryViewModel& model, bool firstModel)
{
    // The list keeps each link at its address when more are added. In a vector, growth would move
    // them and leave the hook pointers of earlier models dangling.
    auto& link = links.emplace_back(*this, model, firstModel);
    model.hooks.sets = &link;
    model.hooks.previews = &link;
}

LibraryPageWiring::ModelLink::ModelLink(LibraryPageWiring& owner, LibraryViewModel& listModel, bool first)
    : wiring(owner), model(listModel), firstModel(first)
{}

void LibraryPageWiring::ModelLink::loadEntry(int lane, const QubEntry& entry)
{
    // A load from a browse list is also marked in the page's match model, before the loading
    // begins. The match lists pass this by.
    if (!firstModel)
        wiring.page.libraryView.matchModel.setLoadedPath(entry.path);
    wiring.editor.laneLoading.loadListRow(lane, entry);
}

bool LibraryPageWiring::ModelLink::isSameFile(const std::string& path, const std::string& candidate)
{
    return isSameContent(path, candidate);
}

void LibraryPageWiring::ModelLink::favouriteToggled(int lane, int index)
{
    wiring.favouriteToggled(model, lane, index);
}

void LibraryPageWiring::ModelLink::previewEntry(int, const QubEntry& entry, int articulation)
{
    wiring.previewEntry(entry, articulation);
}

void LibraryPageWiring::ModelLink::stopPreview()
{
    wiring.editor.processor.previewPlayer().stop();
}

// playerPlaying is evaluated only in the standalone application: the && keeps a plug-in instance
// from asking for the standalone's file status.
library::logic::ListPreviewTransport LibraryPageWiring::ModelLink::previewTransport()
{
    auto& processor = wiring.editor.processor;
    const bool standalone = processor.wrapperType == juce::AudioProcessor::wrapperType_Standalone;
    return library::logic::ListPreviewTransport{.valid = true,
                                                .standalone = standalone,
                                                .hostPlaying = processor.transport().isPlaying(),
                                                .playerPlaying = standalone &&
                                                                 processor.standalone().standaloneFileStatus().playing};
}

bool LibraryPageWiring::ModelLink::autoPreviewEnabled()
{
    return wiring.editor.shell.viewState.autoPreview();
}

std::uint32_t LibraryPageWiring::ModelLink::nowMs()
{
    return juce::Time::getMillisecondCounter();
}

void LibraryPageWiring::favouriteToggled(const LibraryViewModel& model, int lane, int row)
{
    const auto& list = model.laneList(library::clampLane(lane));
    // The row is checked against the list as it is now, because it may have been rebuilt since the
    // view drew it. Rows without a file cannot be marked.
    if (row < 0 || row >= static_cast<int>(list.size()) || list[static_cast<std::size_t>(row)].path.empty())
        return;
    const auto& entry = list[static_cast<std::size_t>(row)];
    const auto fingerprint = lib::fileFingerprint(entry.path);
    // Without a fingerprint the mark has nothing to be stored under, so neither the favourites nor
    // the browser are touched.
    if (!fingerprint)
        return;
    services.favourites.rememberLaneSettings(*fingerprint, entry.path, entry.favourite);
    // Saved before the rescan, so that the browser reads its folder again with the mark already
    // stored.
    services.link.client().saveFavorites();
    page.libraryView.fileBrowser.rescan();
}

void LibraryPageWiring::wirePanes()
{
    auto& view = page.libraryView;
    view.importSamples = [this] { services.import.importSamples(); };
    services.import.onQueued = [this] { syncImportStatus(); };
    view.onImportBannerAction = [this] {
        // The status is synced right after the stop request, so that the banner reacts to the
        // click without waiting for the next tick.
        services.link.importRunner().stop();
        syncImportStatus();
    };
    view.setPreviewLevel = [this](float level) { editor.processor.previewPlayer().setGain(level); };
    view.rankedList.onTrace = [](const juce::String& line) { log::write(line); };
    // Tells the two ranked lists apart in their traces: 1 is the page's and 0 the pane's.
    view.rankedList.traceSource = 1;
    const auto filesChanged = [this](const std::vector<juce::File>& files) { filesDeleted(files); };
    view.rankedList.onDeleted = filesChanged;
    // What follows needs the pane; the page is complete at this point.
    if (pane == nullptr)
        return;
    pane->rankedList.onTrace = view.rankedList.onTrace;
    pane->rankedList.traceSource = 0;
    pane->rankedList.onDeleted = filesChanged;
    pane->loadedQub = [this](int lane) { return loadedQub(lane); };
    pane->onLaneShown = [this](int lane) { services.feeds.paneLaneChanged(lane); };
    pane->drumTypeOf = [this](const std::string& path) {
        return drumTypeOfPath(path, services.link.client().snapshot());
    };
    // Comes last, so that the pane is refreshed with its hooks for the loaded set, the lane and
    // the drum type in place.
    pane->refreshPanes();
}

void LibraryPageWiring::filesDeleted(const std::vector<juce::File>& files)
{
    for (auto* browser : fileBrowsers())
        browser->rescan();
    // Each file is handed over by its full path, including those that could not be removed; the
    // rescan finds out what is really there.
    for (const auto& file : files)
        services.link.client().requestRescan(file.getFullPathName().toStdString());
}

edit::SamplePane::LoadedQub LibraryPageWiring::loadedQub(int lane)
{
    auto& feeds = services.feeds;
    edit::SamplePane::LoadedQub loaded{.path = feeds.lanePath(lane)};
    // An articulation of 0 or less means that none is known, and the field then keeps its default.
    // The fingerprint has a flag of its own, since no value of it is set aside for "missing".
    if (const auto articulation = feeds.laneArticulation(lane); articulation > 0)
        loaded.articulation = static_cast<std::int64_t>(articulation);
    if (const auto fingerprint = feeds.laneFingerprint(lane)) {
        loaded.fingerprint = *fingerprint;
        loaded.hasFingerprint = true;
    }
    return loaded;
}

void LibraryPageWiring::tick(bool)
{
    syncImportStatus();
    followLoadedSet();
}

void LibraryPageWiring::followLoadedSet()
{
    if (pane == nullptr)
        return;
    const int lane = editor.shell.laneSelection.current();
    auto path = services.feeds.lanePath(lane);
    // Lane and path are both compared, because two lanes can hold the same set and one lane can
    // change its set. The initial lane of -1 makes the first tick refresh.
    if (lane == shownLane && path == shownPath)
        return;
    // Remembered before the pane is refreshed, so that a call arriving from within the refresh
    // finds nothing new.
    shownLane = lane;
    shownPath = std::move(path);
    pane->refreshLoaded(lane);
}

// Refreshes also when the same path is loaded again, which followLoadedSet does not notice.
void LibraryPageWiring::laneLoaded(int lane)
{
    // A set that arrives in another lane leaves the pane, and with it the user's lane selection, where it is.
    if (pane != nullptr && lane == editor.shell.laneSelection.current())
        pane->refreshLoaded(lane);
}

void LibraryPageWiring::syncImportStatus()
{
    const auto state = services.link.importRunner().state();
    const auto text =
        usermsg::importProgressMessage(state.active, state.scanning, state.stopping, state.found, state.progress);
    auto& banner = page.libraryView.importBanner;
    const bool changed = banner.setContent({.visible = text.visible,
                                            .primaryEnabled = !text.actionLabel.empty(),
                                            .progress = text.fraction,
                                            .title = juce::String::fromUTF8(text.title.c_str()),
                                            .note = juce::String::fromUTF8(text.body.c_str()),
                                            .primaryText = juce::String::fromUTF8(text.actionLabel.c_str())});
    // The layout is redone only after a real change, as this method runs on each tick.
    if (changed)
        page.libraryView.resized();
    // The outcome is taken out of the runner, so it is handled once, and after the banner has been
    // brought up to date.
    if (auto outcome = services.link.importRunner().takeOutcome())
        finishImport(*outcome);
}

void LibraryPageWiring::finishImport(const core::ImportRunner::Outcome& outcome)
{
    traceImportOutcome(outcome);
    // Passing true also requests a scan if the root is one of the listed folders, so that the new
    // sets enter the index.
    if (!outcome.writtenSets.empty())
        services.places.setBrowsePath(lib::libraryRootFolder().getFullPathName().toStdString(), true);
    // An outcome without a title is not announced, but it has been logged and its sets have been
    // opened by now.
    if (outcome.title.empty())
        return;
    auto body = outcome.text;
    // The text "A" with the details "b" and "c" becomes three lines, in that order.
    for (const auto& detail : outcome.details)
        body += "\n" + detail;
    editor.notices.showEditorNotice(core::utf8(outcome.title), core::utf8(body));
}

} // namespace bt6::ui::editor
