/*
 * Runs the banner, the invitation and the install bookings for the included library and its kits
 * from one repeated `sync`. Each pass books finished kits, reads the installer's status, then
 * follows the invitation, carries favourites over, takes in installed files and, with the library
 * page visible, picks the banner's content. That last step sets `kitsMode`, which sends the
 * banner's buttons to either the kit queue or the library installer. `kits` is the latest offer
 * from the catalog, while `pendingKits` holds those queued from here and survives a pause.
 */
#include "ui/editor/store/IncludedLibraryOffer.h"

#include "core/Utf8.h"
#include "library/folders/LibraryFolders.h"
#include "store/included/IdList.h"
#include "ui/editor/EditorContext.h"
#include "ui/editor/library/LibraryServices.h"
#include "ui/editor/store/StoreServices.h"
#include "ui/library/LibraryView.h"
#include "ui/widgets/overlay/EditorNotice6.h"

namespace bt6::ui::editor {
namespace {

using core::store::DownloadEntry;
using core::store::IncludedLibraryController;
using core::store::IncludedLibraryStatus;

core::store::IncludedLibraryController::Setup installerSetup(const StoreServices& store, const shell::ViewState& view)
{
    return {.dataFolder = store.host.setup().dataFolder,
            .defaultFolder = lib::defaultQubFolder().getFullPathName().toStdString(),
            .libraryFolder = view.primaryLibraryFolder()};
}

} // namespace

library::IncludedLibraryBanner::Content toBannerContent(const core::store::BannerContent& content)
{
    library::IncludedLibraryBanner::Content shown{.visible = content.visible,
                                                  .primaryEnabled = content.primaryEnabled,
                                                  .showPause = content.showPause,
                                                  .progress = content.progress,
                                                  .title = core::utf8(content.title),
                                                  .note = core::utf8(content.note),
                                                  .primaryText = core::utf8(content.primaryText),
                                                  .closable = content.closable};
    for (const auto& [line, detail] : content.lines)
        shown.lines.emplace_back(core::utf8(line), core::utf8(detail));
    return shown;
}

IncludedLibraryOffer::IncludedLibraryOffer(EditorContext& context, LibraryServices& library,
                                           StoreServices& storeServices, library::LibraryView& libraryView)
    : editor(context), services(library), store(storeServices), view(libraryView),
      installer(storeServices.host, installerSetup(storeServices, context.shell.viewState))
{}

IncludedLibraryOffer::~IncludedLibraryOffer()
{
    // `StoreWiring::editorClosing` may have run this already. A second pass finds `invitation`
    // null and repeats both installer calls, so they must bear repetition.
    editorClosing();
}

void IncludedLibraryOffer::editorClosing()
{
    if (invitation != nullptr)
        editor.shell.removeChildComponent(invitation.get());
    invitation.reset();
    installer.requestStop();
    installer.shutdown();
}

void IncludedLibraryOffer::showIncludedLibraryInvitation()
{
    auto answer = [this](bool download) {
        // Posted, because the answer destroys the notice whose own button callback is still
        // running.
        editor.lifetime.post([this, download] {
            if (invitation != nullptr)
                editor.shell.removeChildComponent(invitation.get());
            invitation.reset();
            if (!download)
                return;
            editor.shell.selectView(shell::ViewId::Library);
            installer.startDownload();
        });
    };
    if (invitation != nullptr)
        editor.shell.removeChildComponent(invitation.get());
    invitation = std::make_unique<shell::EditorNotice6>(
        "Your included QUB library",
        "The full sample library is included with Brontal 6. Download it now? You can also download it later from "
        "the Library page.",
        [answer] { answer(true); });
    invitation->setButtons("DOWNLOAD", "LATER", [answer] { answer(false); });
    editor.shell.addAndMakeVisible(*invitation);
    invitation->setBounds(editor.shell.getLocalBounds());
    invitation->toFront(true);
}

void IncludedLibraryOffer::pushLibraryFolder(bool becameVisible)
{
    const auto folder = editor.shell.viewState.primaryLibraryFolder();
    // `pushedFolder` starts empty and keeps the last folder handed over, so the installer hears of
    // the folder on each arrival at the page and of a change while the page stays open.
    if (becameVisible || folder != pushedFolder) {
        pushedFolder = folder;
        installer.setLibraryFolder(folder);
    }
    if (!becameVisible)
        return;
    const auto now = juce::Time::getMillisecondCounter();
    // Zero stands for no refresh yet. The unsigned difference survives the counter's wrap: a last
    // refresh at 4294967000 and a reading of 704 give 1000 ms, well under the 600000 needed for
    // another.
    if (lastStoreRefreshMs == 0 || now - lastStoreRefreshMs >= catalogRefreshMs) {
        // A real reading of 0 is stored as 1, or it would count as never refreshed.
        lastStoreRefreshMs = now == 0 ? 1 : now;
        store.host.post({});
    }
}

void IncludedLibraryOffer::sync()
{
    const bool visible = editor.shell.workspace.currentView() == shell::ViewId::Library && view.isVisible();
    if (visible)
        pushLibraryFolder(!pageWasVisible);
    // Ahead of the banner step, which may empty `pendingKits` when nothing is active, failed or
    // paused.
    registerInstalledKits();
    pageWasVisible = visible;

    const auto status = installer.status();
    followInvitation(status);
    carryFavourites();
    takeInstalledFiles();
    // An Unknown status keeps the previous `libraryState`, so a finished library stays Complete
    // until another definite state arrives.
    if (status.state == IncludedLibraryStatus::State::Complete)
        libraryState = LibraryState::Complete;
    else if (status.state != IncludedLibraryStatus::State::Unknown)
        libraryState = LibraryState::Incomplete;
    if (visible)
        chooseBannerContent(status);
}

void IncludedLibraryOffer::followInvitation(const IncludedLibraryStatus& status)
{
    if (invitation != nullptr) {
        invitation->setBounds(editor.shell.getLocalBounds());
        invitation->setVisible(!editor.notices.isShowing());
        if (invitation->isVisible())
            invitation->toFront(false);
        return;
    }
    if (!editor.notices.isShowing() && status.invitationPending) {
        installer.markInvitationShown();
        showIncludedLibraryInvitation();
    }
}

void IncludedLibraryOffer::carryFavourites()
{
    const auto replaced = installer.replacedFiles();
    if (replaced.empty())
        return;
    auto& client = services.link.client();
    auto& favourites = client.favorites();
    for (const auto& file : replaced) {
        const auto previous = favourites.find(file.previous);
        // A favourite already on the new file wins over the old one. When an unsaved batch comes
        // round again, that same test skips the files carried last time, though their rescans are
        // requested again.
        if (previous.favorite && !favourites.find(file.next).favorite)
            favourites.put(file.next, previous);
        client.requestRescan(file.path);
    }
    // Unsaved, they are offered again at the next sync.
    if (client.saveFavorites())
        installer.acknowledgeFavorites(replaced);
}

void IncludedLibraryOffer::takeInstalledFiles()
{
    const auto installed = installer.takeInstalledFiles();
    if (installed.files.empty())
        return;
    if (store.rescan)
        for (const auto& file : installed.files)
            store.rescan(file);
    // Goes straight to the ledger, since `bookInstall` accepts an id only once and would drop a
    // later batch of the same library.
    store.ledger.setPaths(IncludedLibraryController::packId, installed.files);
    if (installed.rootChanged) {
        services.places.setBrowsePath(installed.installRoot, true);
        editor.shell.viewState.saveNow();
    }
    view.syncFromModel();
}

void IncludedLibraryOffer::registerInstalledKits()
{
    for (const auto& kit : pendingKits) {
        const auto entry = store.host.downloads().statusOf(kit.id);
        // Reached on every tick while an installed kit is still pending; `bookInstall` turns down
        // an id it has seen, so the ledger and the rescans are touched once per download.
        if (entry.state == DownloadEntry::State::Installed)
            store.bookInstall(kit.id, entry.installedFiles);
    }
}

void IncludedLibraryOffer::primaryAction()
{
    if (kitsMode)
        startKitDownloads();
    else
        installer.startDownload();
}

void IncludedLibraryOffer::pauseAction()
{
    if (kitsMode)
        stopIncludedKitDownloads();
    else
        installer.pause();
}

void IncludedLibraryOffer::startKitDownloads()
{
    if (kits.empty())
        return;
    store.host.attachDownloads();
    pendingKits.clear();
    // Only kits the queue accepts become pending. Their ids leave `installedPackIds`, or a kit
    // downloaded a second time would not be booked again.
    for (const auto& kit : kits)
        if (store.host.downloads().enqueue(kit.id)) {
            store.installedPackIds.erase(kit.id);
            pendingKits.push_back(kit);
        }
    kitsPaused = false;
}

void IncludedLibraryOffer::stopIncludedKitDownloads()
{
    // The cancelled kits stay in `pendingKits`, and `kitsPaused` stops the banner step from
    // clearing them. Resuming goes through `startKitDownloads`, which queues everything in `kits`
    // anew.
    for (const auto& kit : pendingKits)
        store.host.downloads().cancel(kit.id);
    kitsPaused = true;
}

std::set<std::string> IncludedLibraryOffer::hiddenKits() const
{
    return core::store::parseIdList(editor.shell.viewState.getString(hiddenKitsKey));
}

void IncludedLibraryOffer::storeHiddenKits(const std::set<std::string>& ids)
{
    editor.shell.viewState.setString(hiddenKitsKey, core::store::joinIdList(ids));
    editor.shell.viewState.saveNow();
}

void IncludedLibraryOffer::hideIncludedKits()
{
    auto hidden = hiddenKits();
    for (const auto& kit : kits)
        hidden.insert(kit.id);
    storeHiddenKits(hidden);
    kitsPaused = false;
    pendingKits.clear();
}

void IncludedLibraryOffer::chooseBannerContent(const IncludedLibraryStatus& status)
{
    auto& queue = store.host.downloads();
    const auto libraryEntry = queue.statusOf(IncludedLibraryController::packId);
    const auto libraryContent = core::store::includedLibraryBannerContent(status, libraryEntry);

    const auto installedIds = store.ledger.presentIds();
    kits = core::store::includedKitsFromCatalog(store.host.catalog(), store.host.catalogLoaded(), installedIds);
    std::vector<DownloadEntry> entries;
    std::vector<std::uint64_t> sizes;
    for (const auto& kit : pendingKits) {
        entries.push_back(queue.statusOf(kit.id));
        sizes.push_back(kit.bytes);
    }
    const auto progress = core::store::kitProgress(entries, sizes);
    if (!progress.active && !progress.failed && !kitsPaused)
        pendingKits.clear();

    auto hidden = hiddenKits();
    const auto before = hidden.size();
    // An installed kit no longer needs hiding, and without its id here it can be offered again if
    // it later goes missing. The size check keeps this from writing the view state on every tick.
    std::erase_if(hidden, [&](const std::string& id) { return installedIds.contains(id); });
    if (hidden.size() != before)
        storeHiddenKits(hidden);
    // One kit outside the hidden set is enough to make this false: kits a and b with only a hidden
    // give false. An empty offer gives true.
    const bool allHidden = std::ranges::all_of(kits, [&](const auto& kit) { return hidden.contains(kit.id); });

    const auto kitsContent = core::store::includedKitsBannerContent(kits, pendingKits, progress, kitsPaused, allHidden);
    const bool libraryBusy = core::store::isUnderWay(libraryEntry.state);
    // The library comes first: kits take over the banner only once it is Complete and its own
    // download is not under way. With `libraryState` still Unknown, the library's content is
    // chosen even if kits are on offer.
    kitsMode = kitsContent.visible && libraryState == LibraryState::Complete && !libraryBusy;
    if (view.includedBanner.setContent(toBannerContent(kitsMode ? kitsContent : libraryContent)))
        view.resized();
}

} // namespace bt6::ui::editor
