/*
 * Joins the store to the editor: builds the store's services, preview audition, library offer,
 * purchases and update check, and gives the pages callbacks that lead into them. Without a base
 * address the constructor stops early and `storeServices` stays null, which the destructor,
 * `editorClosing` and `tick` check first. Otherwise `tick` carries download states into the store
 * page's model, and finished installs go to the ledger and the library's rescan. Closing has two
 * stages: `editorClosing` quiets the parts while they still exist, then the destructor shuts the
 * host down and destroys them.
 */
#include "ui/editor/store/StoreWiring.h"

#include "core/Utf8.h"
#include "core/log/Log.h"
#include "sources/preview/PreviewPlayer.h"
#include "ui/edit/samples/SamplePane.h"
#include "ui/editor/EditorContext.h"
#include "ui/editor/library/AudioFilePreview.h"
#include "ui/editor/library/LibraryServices.h"
#include "ui/library/store/StoreModal.h"
#include "ui/library/store/StorePurchases.h"
#include "ui/shell/pages/EditPage.h"
#include "ui/shell/pages/LibraryPage.h"
#include "ui/widgets/services/WebAddress.h"

namespace bt6::ui::editor {
namespace {

using core::store::DownloadEntry;

constexpr std::uint16_t traceAuditionFailed = 1824;
constexpr std::uint16_t tracePreviewUnheard = 1826;
constexpr double previewCheckDelayMs = 600.0;

// Dereferenced without a test, so the shell must have its library page before the wiring is
// constructed.
shell::LibraryPage& libraryPageOf(shell::ShellEditor& shell)
{
    return *shell.workspace.page<shell::LibraryPage>(shell::ViewId::Library);
}

void openAddress(const std::string& address)
{
    widgets::openWebAddress(juce::String::fromUTF8(address.c_str()));
}

} // namespace

StoreWiring::StoreWiring(EditorContext& context, LibraryServices& services)
    : editor(context), library(services), page(libraryPageOf(context.shell))
{
    auto setup = core::store::StoreSetup::fromUserSettings();
    if (setup.transport.baseAddress.empty())
        return;
    storeServices = std::make_unique<StoreServices>(std::move(setup));
    storeServices->rescan = [&client = library.link.client()](const std::string& path) { client.requestRescan(path); };
    editor.storeHost = &storeServices->host;

    auto& processor = editor.processor;
    audition = std::make_unique<store::StoreAudition>(
        storeServices->host.transport(), storeServices->host.setup().dataFolder + "/" + previewCacheName,
        store::StoreAudition::Player{
            .play = [&processor](const std::string& path) { return previewAudioFile(processor.previewPlayer(), path); },
            .stop = [&processor] { processor.previewPlayer().stop(); }});
    audition->onFailure = [this](int reason) {
        log::trace(traceAuditionFailed, {reason});
        if (auto* storePage = editor.shell.currentStorePage())
            storePage->setStatusText("The preview could not be played.");
    };
    editor.storeAudition = audition.get();

    offer = std::make_unique<IncludedLibraryOffer>(editor, library, *storeServices, page.libraryView);
    // A store page gets its hooks when the shell asks, not now, so each set carries a lifetime
    // token taken at that moment.
    editor.shell.storeHooks = [this] { return buildStoreHooks(); };
    wireLibraryPage();
    wireUpdates();
}

StoreWiring::~StoreWiring()
{
    // The community's client, made over this one, has shut down with its own wiring by now.
    if (storeServices == nullptr)
        return;
    editor.storeHost = nullptr;
    // The installer is asked to stop before the host shuts down; its own shutdown follows in the
    // offer's destructor.
    if (offer != nullptr)
        offer->controller().requestStop();
    storeServices->host.shutdown();
    // The offer and the update check refer to `storeServices`, so they are destroyed while it
    // still exists.
    offer.reset();
    updates.reset();
    audition.reset();
}

void StoreWiring::editorClosing()
{
    if (storeServices == nullptr)
        return;
    editor.storeAudition = nullptr;
    if (audition != nullptr)
        audition->stop();
    if (offer != nullptr)
        offer->editorClosing();
}

void StoreWiring::wireLibraryPage()
{
    auto& view = page.libraryView;
    // Two requests go out and each ends in `refreshLibraryAndStore`, so that method has to stand
    // being run twice for one refresh.
    view.refreshStore = [this] {
        storeServices->host.refreshLibraries([this] { refreshLibraryAndStore(); });
        storeServices->host.post([this] { refreshLibraryAndStore(); });
    };
    view.openStorePage = [this] { editor.shell.openStore(); };
    view.makeStoreModal = [&view](library::LibraryViewModel& model, std::function<void()> closed,
                                  std::function<void(float)> level) {
        return library::makeStoreModal(model, view.viz, std::move(closed), std::move(level));
    };
    answerBanner(view.includedBanner);
    // Unlike the library page, the edit page and its sample pane may be absent. Where they exist,
    // their banner drives the same offer.
    if (auto* editPage = editor.shell.workspace.page<shell::EditPage>(shell::ViewId::Edit))
        if (auto* pane = editPage->samplePane())
            answerBanner(pane->includedBanner);
    purchases = std::make_unique<library::StorePurchases>(
        view.matchModel, [this] { return storeServices->host.makeHooks(); },
        library::StorePurchaseHooks{.openPage = openAddress,
                                    .onInstalled = [this](const auto& paths) { onStoreFilesInstalled(paths); }});
    // The chip shows from the next layout.
    view.resized();
}

void StoreWiring::answerBanner(library::IncludedLibraryBanner& banner)
{
    banner.onPrimary = [this] { offer->primaryAction(); };
    banner.onPause = [this] { offer->pauseAction(); };
    banner.onHide = [this] { offer->hideIncludedKits(); };
}

void StoreWiring::wireUpdates()
{
    auto& host = storeServices->host;
    updates = std::make_unique<core::UpdateChecker6>(BT6_VERSION, [&host](std::string& newest, const auto* cancel) {
        return host.packBackend().fetchVersion(newest, cancel).ok();
    });
    editor.shell.updateStatusText = [this] { return juce::String::fromUTF8(updates->updateText().c_str()); };
    editor.shell.openUpdatePage = [this] { openAddress(versionPageAddress()); };
    // The settings page names a newer version; one that is opened after hours asks the store again.
    editor.shell.onSettingsOpened = [this] { updates->start(); };
    updates->start();
}

std::string StoreWiring::versionPageAddress() const
{
    const auto& base = storeServices->host.setup().transport.baseAddress;
    // The search starts behind the 8 characters of the scheme, or it would stop at one of the
    // scheme's own slashes. With a 12-character host and a path after it, the slash is found at 20
    // and `substr(0, 20)` keeps scheme and host. Without a path the result is `npos`, and the
    // whole base is kept.
    const auto hostEnd = base.find('/', std::string_view("https://").size());
    return base.substr(0, hostEnd) + "/" + versionPageSegment;
}

store::StorePage::Hooks StoreWiring::buildStoreHooks()
{
    auto& host = storeServices->host;
    const auto alive = editor.lifetime.token();
    return {.onClose = {},
            .openUrl = openAddress,
            .download =
                [&host](const std::string& id) {
                    host.attachDownloads();
                    host.downloads().enqueue(id);
                },
            .cancelDownload = [&host](const std::string& id) { host.downloads().cancel(id); },
            .playPreview = [this](const std::string& clip) { playPreview(clip); },
            .stopPreview =
                [this] {
                    if (audition != nullptr)
                        audition->stop();
                },
            .fetchDetail =
                [this, &host, alive](const std::string& id) {
                    host.fetchDetail(id, [this, alive](bool ok, core::store::LibraryDetail detail) {
                        // The reply can come after the editor has gone, so the token is tested
                        // before `this` is touched.
                        if (alive.expired())
                            return;
                        // The page is looked up anew, since it may have closed while the request
                        // ran. A failed fetch leaves the model alone but still refreshes the page.
                        auto* storePage = editor.shell.currentStorePage();
                        if (storePage == nullptr)
                            return;
                        if (ok)
                            storePage->model().takeDetail(std::move(detail));
                        storePage->refresh();
                    });
                },
            .refreshCatalog =
                [this, &host, alive] {
                    host.post([this, alive] {
                        if (alive.expired())
                            return;
                        if (auto* storePage = editor.shell.currentStorePage()) {
                            syncModel(storePage->model());
                            storePage->refresh();
                        }
                    });
                },
            .syncModel = [this](store::logic::StorePageModel& model) { syncModel(model); },
            .loadOnOpen = true};
}

void StoreWiring::playPreview(const std::string& clipAddress)
{
    if (audition == nullptr)
        return;
    audition->audition(clipAddress);
    // The stamp is the block count as the preview starts; `checkPreviewAudio` compares it later. A
    // start at 10000 ms sets the check for 10600, and a second preview before then replaces both
    // values.
    previewStamp = audioBlockStamp();
    previewCheckAtMs = editor.processor.context().clock.nowMillis() + previewCheckDelayMs;
}

std::uint64_t StoreWiring::audioBlockStamp() const
{
    auto& own = editor.processor.previewPlayer();
    const auto* heard = own.currentDelegate();
    // Blocks are counted on the delegate when there is one, otherwise on the processor's own
    // player.
    return (heard != nullptr ? *heard : own).renderedBlocks();
}

void StoreWiring::checkPreviewAudio(store::StorePage& storePage)
{
    // Zero means that no check is due. Because the time is cleared before the comparison, a
    // preview gets at most one verdict, however long the page stays open.
    if (previewCheckAtMs == 0.0 || editor.processor.context().clock.nowMillis() < previewCheckAtMs)
        return;
    previewCheckAtMs = 0.0;
    const auto stamp = audioBlockStamp();
    // A single new block is proof that audio is being rendered: 500 becoming 501 ends the check
    // silently, 500 staying 500 brings the message.
    if (stamp != previewStamp)
        return;
    constexpr auto unheard = "No audio is reaching the host \u2014 previews play through this plug-in's output, so "
                             "check the track is not muted, the plug-in is not bypassed, and the host's audio engine "
                             "is running.";
    storePage.setStatusText(core::utf8(unheard).toStdString());
    log::trace(tracePreviewUnheard, {static_cast<std::int64_t>(stamp), previewCheckDelayMs});
}

void StoreWiring::syncModel(store::logic::StorePageModel& model)
{
    auto& host = storeServices->host;
    model.catalogLoaded = host.catalogLoaded();
    model.setLibraries(host.libraries());
    model.setInstalled(storeServices->ledger.presentIds());
    // Last, because it walks the model's rows, which should already match the new libraries.
    syncDownloads(model);
}

bool StoreWiring::syncDownloads(store::logic::StorePageModel& model)
{
    auto& queue = storeServices->host.downloads();
    bool booked = false, changed = false;
    // Walks a copy, so `setDownload` can alter the model's rows during the loop and `row` still
    // holds the old state for the comparison.
    for (const auto& row : std::vector(model.rows)) {
        const auto entry = queue.statusOf(row.library.id);
        // `bookInstall` stands left of `|| booked` so that it runs for each installed row; the
        // other way round, the first booking would skip the rest.
        if (entry.state == DownloadEntry::State::Installed)
            booked = storeServices->bookInstall(row.library.id, entry.installedFiles) || booked;
        // Reports a change when state, text, byte count or note differs, so the page is not
        // refreshed on idle ticks. The note is compared by building the row as it would be with
        // the new entry.
        changed = changed || entry.state != row.download.state || entry.statusText != row.download.statusText
                  || entry.progress.bytesDone != row.download.progress.bytesDone
                  || store::logic::StorePageModel::downloadNote(row)
                         != store::logic::StorePageModel::downloadNote({row.library, row.installed, entry});
        model.setDownload(row.library.id, entry);
    }
    if (booked)
        model.setInstalled(storeServices->ledger.presentIds());
    return changed || booked;
}

void StoreWiring::refreshLibraryAndStore()
{
    auto& view = page.libraryView;
    const bool loaded = storeServices->host.catalogLoaded();
    if (view.matchModel.store.online != loaded) {
        view.matchModel.store.online = loaded;
        view.matchModel.commit();
    }
    library.feeds.rebuildLists();
    view.syncFromModel();
    if (auto* storePage = editor.shell.currentStorePage()) {
        if (audition != nullptr)
            storePage->updatePreviewMark(audition->currentAddress(),
                                         editor.processor.previewPlayer().playhead().playing);
        syncModel(storePage->model());
        storePage->refresh();
    }
}

void StoreWiring::onStoreFilesInstalled(const std::vector<std::string>& paths)
{
    // Rescans are requested first; the lists are rebuilt only once the host answers the post.
    for (const auto& path : paths)
        storeServices->rescan(path);
    const auto alive = editor.lifetime.token();
    storeServices->host.post([this, alive] {
        if (alive.expired())
            return;
        library.feeds.rebuildLists();
        page.libraryView.syncFromModel();
        if (auto* storePage = editor.shell.currentStorePage()) {
            syncModel(storePage->model());
            storePage->refresh();
        }
    });
}

void StoreWiring::tickStorePage()
{
    auto* storePage = editor.shell.currentStorePage();
    if (storePage == nullptr)
        return;
    if (syncDownloads(storePage->model()))
        storePage->refresh();
    checkPreviewAudio(*storePage);
    if (audition != nullptr)
        storePage->updatePreviewMark(audition->currentAddress(), editor.processor.previewPlayer().playhead().playing);
}

void StoreWiring::tick(bool)
{
    if (storeServices == nullptr)
        return;
    // Runs with or without an open store page, so pending kits are booked while that page is
    // closed.
    offer->sync();
    tickStorePage();
    for (const auto& path : storeServices->host.takeInstalledPaths())
        storeServices->rescan(path);
    // The caption is set only when the text differs from the last one shown, which spares the
    // shell a call per tick.
    if (const auto text = updates->updateText(); text != shownUpdateText) {
        shownUpdateText = text;
        editor.shell.setViewCaption(juce::String::fromUTF8(text.c_str()));
    }
}

} // namespace bt6::ui::editor
