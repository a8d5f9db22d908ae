#include "ui/editor/library/LibraryPageWiring.h"

#include "core/log/Log.h"
#include "library/cache/AudioFileCache.h"
#include "library/importing/ImportRunner.h"
#include "library/index/Fingerprint.h"
#include "platform/PathText.h"
#include "processor/Loadout.h"
#include "processor/transport/HostTransport.h"
#include "sources/preview/PreviewPlayer.h"
#include "ui/editor/library/LibraryServices.h"
#include "ui/shell/pages/EditPage.h"
#include "ui/shell/pages/LibraryPage.h"

namespace bt6::ui::editor {
namespace {

using library::LibraryViewModel;
using library::QubEntry;

shell::LibraryPage& installPage(shell::ShellEditor& shell)
{
    auto made = std::make_unique<shell::LibraryPage>(shell);
    auto& page = *made;
    shell.installPage(shell::ViewId::Library, std::move(made));
    return page;
}

edit::SamplePane* samplePaneOf(shell::ShellEditor& shell)
{
    auto* editPage = shell.workspace.page<shell::EditPage>(shell::ViewId::Edit);
    return editPage != nullptr ? editPage->samplePane() : nullptr;
}

/// Plays a plain audio file through its entry in the audio cache, which the player keeps decoded.
bool previewAudioFile(lib::PreviewService& player, const std::string& path)
{
    const auto cachePath = core::AudioFileCache::cachePathFor(path);
    if (cachePath.empty())
        return false;
    if (player.replayMemory(cachePath))
        return true;
    const auto source = core::AudioFileCache::acquireSource(path);
    return source && player.previewQub(source->cachePath, -1);
}

/// Both files have a fingerprint of their content, and it is the same.
bool isSameContent(const std::string& a, const std::string& b)
{
    const auto first = lib::cachedFingerprint(a), second = lib::cachedFingerprint(b);
    return first && second && *first == *second;
}

} // namespace

LibraryPageWiring::LibraryPageWiring(EditorContext& shared, LibraryServices& library)
    : editor(shared), services(library), page(installPage(shared.shell)), pane(samplePaneOf(shared.shell)),
      builder(std::make_shared<library::LibraryFeedBuilder>(
          [](std::function<void()> call) { juce::MessageManager::callAsync(std::move(call)); })),
      libraryFeed(laneFeedHooks()), paneFeed(laneFeedHooks()), libraryBrowseFeed(rankingFeedHooks()),
      paneBrowseFeed(rankingFeedHooks())
{
    for (auto* feed : {&libraryFeed, &paneFeed, &libraryBrowseFeed, &paneBrowseFeed})
        feed->setBuilder(builder);
    editor.librarySnapshot = [this] { return services.link.client().snapshot(); };

    auto& view = page.libraryView;
    wireModel(view.matchModel, true);
    wireModel(view.browseModel, false);
    if (pane != nullptr) {
        wireModel(pane->matchModel, true);
        wireModel(pane->browseModel, false);
    }
    wirePanes();
    wireServices();
    rebuildLists();
}

LibraryPageWiring::~LibraryPageWiring() { editor.librarySnapshot = {}; }

void LibraryPageWiring::editorClosing()
{
    services.onListsChanged = services.onIndexChanged = {};
    services.onFocusChanged = {};
}

library::LibrarySessionFeed::Hooks LibraryPageWiring::laneFeedHooks()
{
    auto& client = services.link.client();
    return {.snapshot = [&client] { return client.snapshot(); },
            .rankingsSettled = {},
            .favouriteLookup = [&client](const library::SetIdentity& id) { return client.favorites().find(id); },
            .favouriteIds = [&client] { return client.favorites().ids(); },
            .lanePath = [this](int lane) { return lanePath(lane); },
            .laneArticulation = [this](int lane) { return static_cast<std::uint64_t>(laneArticulation(lane)); },
            .batchRanking = [this] { return services.matching.matchTarget(); },
            .laneRanking = [this](int lane) { return services.matching.laneMatch(lane).ranking; },
            .communityRows = {}};
}

library::LibrarySessionFeed::Hooks LibraryPageWiring::rankingFeedHooks()
{
    auto& client = services.link.client();
    return {.snapshot = [this] { return services.matching.matchData(); },
            .rankingsSettled = [this] { return services.matching.matchReady(); },
            .favouriteLookup = [&client](const library::SetIdentity& id) { return client.favorites().find(id); },
            .favouriteIds = [&client] { return client.favorites().ids(); },
            .batchRanking = [this] { return services.matching.matchResult(); }};
}

void LibraryPageWiring::wireServices()
{
    services.onListsChanged = [this] { rebuildLists(); };
    services.onFocusChanged = [this](bool) { rebuildLists(); };
    services.onIndexChanged = [this] {
        libraryFeed.rebuild(page.libraryView.matchModel);
        if (pane != nullptr)
            paneFeed.rebuild(pane->matchModel);
        page.libraryView.fileBrowser.rescan();
    };
}

void LibraryPageWiring::rebuildLists()
{
    auto& view = page.libraryView;
    libraryFeed.rebuild(view.matchModel);
    libraryBrowseFeed.rebuild(view.browseModel);
    if (pane != nullptr) {
        paneFeed.rebuild(pane->matchModel);
        paneBrowseFeed.rebuild(pane->browseModel);
    }
}

std::string LibraryPageWiring::lanePath(int lane) const
{
    if (!isLane(lane))
        return {};
    const auto lock = editor.lockState();
    return editor.processor.loadout().sets.path(lane);
}

int LibraryPageWiring::laneArticulation(int lane) const
{
    if (!isLane(lane))
        return 1;
    const auto lock = editor.lockState();
    return editor.processor.context().retainedState.editPanel.lanes[lane].articulation;
}

void LibraryPageWiring::previewEntry(const QubEntry& entry, int articulation)
{
    if (entry.path.empty() || entry.isUninstalledOffer() || juce::File(entry.path).isDirectory())
        return;
    auto& player = editor.processor.previewPlayer();
    if (fs::isAudioFileExtension(entry.path)) {
        if (!previewAudioFile(player, entry.path))
            log::trace(1798, {}, fs::fileName(entry.path));
        return;
    }
    const bool started = player.previewQub(entry.path, articulation);
    log::trace(1799, {started, articulation, static_cast<std::int64_t>(juce::Time::getMillisecondCounter())},
               fs::fileName(entry.path));
    if (!started)
        juce::AlertWindow::showMessageBoxAsync(juce::MessageBoxIconType::WarningIcon, "Preview unavailable",
                                               "This QUB could not be previewed.");
}

void LibraryPageWiring::wireModel(LibraryViewModel& model, bool firstModel)
{
    auto* const libraryFirst = &page.libraryView.matchModel;
    model.loadEntry = [this, firstModel, libraryFirst](int lane, const QubEntry& entry) {
        if (!firstModel)
            libraryFirst->setLoadedPath(entry.path);
        editor.laneLoading.load({lane, entry.path, static_cast<std::uint64_t>(std::max(entry.articulationNumber(), 0))});
    };
    model.isSameFile = isSameContent;
    model.previewEntry = [this](int, const QubEntry& entry, int articulation) { previewEntry(entry, articulation); };
    model.stopPreview = [this] { editor.processor.previewPlayer().stop(); };
    model.previewTransport = [this] {
        const bool standalone = editor.processor.wrapperType == juce::AudioProcessor::wrapperType_Standalone;
        return library::logic::ListPreviewTransport{.valid = true,
                                                    .standalone = standalone,
                                                    .hostPlaying = editor.processor.transport().isPlaying(),
                                                    .playerPlaying = false};
    };
    model.nowMs = [] { return juce::Time::getMillisecondCounter(); };
    model.autoPreviewEnabled = [this] { return editor.shell.viewState.autoPreview(); };
}

void LibraryPageWiring::wirePanes()
{
    auto& view = page.libraryView;
    view.importSamples = [this] { services.import.importSamples(); };
    view.onImportBannerAction = [this] {
        services.link.importRunner().stop();
        syncImportStatus();
    };
    view.setPreviewLevel = [this](float level) { editor.processor.previewPlayer().setGain(level); };
    view.rankedList.onTrace = [](const juce::String& line) { log::write(line); };
    view.rankedList.traceSource = 1;
    const auto filesChanged = [this](const std::vector<juce::File>& files) {
        page.libraryView.fileBrowser.rescan();
        if (pane != nullptr)
            pane->fileBrowser.rescan();
        for (const auto& file : files)
            services.link.client().requestRescan(file.getFullPathName().toStdString());
    };
    view.rankedList.onDeleted = filesChanged;
    if (pane == nullptr)
        return;
    pane->rankedList.onTrace = view.rankedList.onTrace;
    pane->rankedList.traceSource = 0;
    pane->rankedList.onDeleted = filesChanged;
    pane->loadedQub = [this](int lane) { return loadedQub(lane); };
    pane->drumTypeOf = [this](const std::string& path) {
        const auto snapshot = services.link.client().snapshot();
        const auto* record = snapshot.find(path);
        return record != nullptr ? record->drumType : lib::DrumType::Unknown;
    };
    pane->refreshPanes();
}

edit::SamplePane::LoadedQub LibraryPageWiring::loadedQub(int lane)
{
    edit::SamplePane::LoadedQub loaded{.path = lanePath(lane)};
    const int articulation = laneArticulation(lane);
    if (articulation > 0)
        loaded.articulation = articulation;
    if (loaded.path.empty() || !isLane(lane))
        return loaded;
    auto& cached = fingerprints[static_cast<std::size_t>(lane)];
    if (!cached.valid || cached.path != loaded.path) {
        const auto read = lib::fileFingerprint(loaded.path);
        cached = {loaded.path, read ? std::optional(*read) : std::nullopt, true};
    }
    if (cached.fingerprint) {
        loaded.fingerprint = *cached.fingerprint;
        loaded.hasFingerprint = true;
    }
    return loaded;
}

void LibraryPageWiring::tick(bool) { syncImportStatus(); }

void LibraryPageWiring::laneLoaded(int)
{
    juce::MessageManager::callAsync(editor.lifetime.guard([this] {
        libraryFeed.rebuild(page.libraryView.matchModel);
        page.libraryView.syncFromModel();
    }));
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
    if (changed)
        page.libraryView.resized();
}

} // namespace bt6::ui::editor
