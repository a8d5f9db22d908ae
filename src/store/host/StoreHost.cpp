/*
 * Ties the store client together: it keeps the last listed packs and libraries, fetches them on
 * background threads and runs downloads through the coordinator. Refresh threads fetch without a
 * lock, then `keep` stores the rows under catalogLock, which also guards the list of installed
 * paths. Finished work is handed on through postJob. `closing` is both the cancel flag of the
 * fetches and the gate against new work, and shutdown raises it before it waits for the threads.
 */
#include "store/host/StoreHost.h"

#include "core/Paths.h"
#include "library/folders/LibraryFolders.h"
#include "library/settings/UiSettings.h"

#include <climits>

namespace bt6::core::store {

StoreSetup StoreSetup::fromUserSettings()
{
    const ui::UiSettings settings;
    StoreSetup setup;
    setup.dataFolder = paths::appDataFolder().getFullPathName().toStdString();
    setup.communityFolder = lib::defaultQubFolder().getChildFile("Community").getFullPathName().toStdString();
    setup.packFolder = lib::defaultQubFolder().getChildFile("Store").getFullPathName().toStdString();
    setup.transport.baseAddress = settings.getString("ui.store.address");
    setup.transport.trustFile = settings.getString("ui.network.trustFile");
    setup.objects.objectStore = settings.getString("ui.community.objectAddress");
    setup.objects.delivery = settings.getString("ui.community.deliveryAddress");
    return setup;
}

// `setup` is moved from first, so the other members read their settings from `config`.
StoreHost::StoreHost(StoreSetup setup)
    : config(std::move(setup)), http(config.transport), account(config.dataFolder), requests(http, account),
      packs(http, requests, config.objects)
{
}

StoreHost::~StoreHost()
{
    shutdown();
}

std::string StoreHost::stagingFolder() const
{
    return config.dataFolder + "/Downloads";
}

bool StoreHost::catalogLoaded() const
{
    std::lock_guard guard(catalogLock);
    return loaded;
}

bool StoreHost::catalogAsking() const
{
    return refreshesRunning.load() > 0;
}

bool StoreHost::catalogFailed() const
{
    std::lock_guard guard(catalogLock);
    // Before the first refresh ends this is false as well, so "not loaded yet" and "failed" stay
    // apart.
    return refreshEnded && !loaded;
}

std::vector<StorePack> StoreHost::catalog() const
{
    std::lock_guard guard(catalogLock);
    return packRows;
}

std::vector<StoreLibrary> StoreHost::libraries() const
{
    std::lock_guard guard(catalogLock);
    return libraryRows;
}

std::optional<StoreLibrary> StoreHost::library(const std::string& id) const
{
    std::lock_guard guard(catalogLock);
    for (const auto& row : libraryRows)
        if (row.id == id)
            return row;
    return std::nullopt;
}

StoreHost::Fetched StoreHost::fetchBoth()
{
    Fetched fetched;
    fetched.catalogStatus = packs.fetchCatalog(fetched.packs, &closing);
    fetched.librariesStatus = packs.fetchLibraries(fetched.libraries, &closing);
    return fetched;
}

// The first refresh stores whatever it got; later ones keep the old rows of a list that failed. If
// then the packs come but the libraries fail, the packs are new, the libraries stay, and `loaded`
// turns false.
void StoreHost::keep(Fetched fetched, bool onlyWhatCame)
{
    {
        std::lock_guard guard(catalogLock);
        if (!onlyWhatCame || fetched.catalogStatus.ok())
            packRows = std::move(fetched.packs);
        if (!onlyWhatCame || fetched.librariesStatus.ok())
            libraryRows = std::move(fetched.libraries);
        loaded = fetched.catalogStatus.ok() && fetched.librariesStatus.ok();
        refreshEnded = true;
    }
    // Lowered after the rows are stored, so once catalogAsking turns false the result can be read.
    --refreshesRunning;
}

void StoreHost::postJob(Job job)
{
    if (job && !closing.load())
        lifetime.post(std::move(job));
}

void StoreHost::refreshLibraries(Job job)
{
    if (firstRefreshStarted || closing.load())
        return;
    firstRefreshStarted = true;
    // Raised before the thread starts, so catalogAsking is true by the time the caller returns.
    ++refreshesRunning;
    firstRefresh = std::thread([this, job = std::move(job)]() mutable {
        keep(fetchBoth(), false);
        postJob(std::move(job));
    });
}

void StoreHost::post(Job job)
{
    // The exchange lets one later refresh run at a time; a call during it is dropped together with
    // its job.
    if (closing.load() || refreshing.exchange(true))
        return;
    // The previous thread clears `refreshing` before it ends, so it may still be joinable, and
    // assigning over a joinable thread ends the program.
    if (laterRefresh.joinable())
        laterRefresh.join();
    ++refreshesRunning;
    laterRefresh = std::thread([this, job = std::move(job)]() mutable {
        keep(fetchBoth(), true);
        // Cleared before the job is posted, so that a job which asks for another refresh is not
        // turned away.
        refreshing = false;
        postJob(std::move(job));
    });
}

void StoreHost::fetchDetail(const std::string& id, DetailDone done)
{
    if (closing.load())
        return;
    pool.addJob([this, id, done = std::move(done)]() mutable {
        LibraryDetail detail;
        // A failed fetch still reaches `done`, with ok false; once closing, `done` is not called.
        const bool ok = packs.fetchLibrary(id, detail, &closing).ok();
        if (done)
            postJob(
                [done = std::move(done), ok, detail = std::move(detail)]() mutable { done(ok, std::move(detail)); });
    });
}

void StoreHost::attachDownloads()
{
    {
        std::lock_guard guard(catalogLock);
        if (std::exchange(downloadsAttached, true))
            return;
    }
    // The callback runs on the download worker, so it just collects the paths under the lock for
    // takeInstalledPaths to hand out once.
    coordinator.start(&packs, {stagingFolder(), config.packFolder}, [this](const DownloadEntry& entry) {
        if (entry.state != DownloadEntry::State::Installed)
            return;
        std::lock_guard guard(catalogLock);
        installedPaths.insert(installedPaths.end(), entry.installedFiles.begin(), entry.installedFiles.end());
    });
}

std::vector<std::string> StoreHost::takeInstalledPaths()
{
    std::lock_guard guard(catalogLock);
    return std::exchange(installedPaths, {});
}

// The hooks hold a bare pointer to this host and must not be called after it is gone.
PurchaseHooks StoreHost::makeHooks()
{
    PurchaseHooks hooks;
    hooks.isOwned = [this](const std::string& id) {
        const auto row = library(id);
        return row.has_value() && row->owned;
    };
    hooks.pageOf = [this](const std::string& id) {
        const auto row = library(id);
        return row.has_value() ? row->pageUrl : std::string();
    };
    hooks.download = [this](const std::string& id) {
        // The coordinator refuses keys until it has a backend, so it is attached before the first
        // request.
        attachDownloads();
        return coordinator.enqueue(id);
    };
    hooks.statusOf = [this](const std::string& id) { return coordinator.statusOf(id); };
    hooks.cancel = [this](const std::string& id) { coordinator.cancel(id); };
    return hooks;
}

void StoreHost::shutdown()
{
    // Raised first, so that running fetches see their cancel flag and no new refresh or job begins
    // while the threads are joined.
    if (closing.exchange(true))
        return;
    http.shutdown();
    lifetime.end();
    if (firstRefresh.joinable())
        firstRefresh.join();
    if (laterRefresh.joinable())
        laterRefresh.join();
    // Waits for running jobs without interrupting them, since they use this host; `closing` is
    // what tells their fetches to end.
    pool.removeAllJobs(false, INT_MAX);
    // The worker uses `packs` as its backend, so it has to end before the members are destroyed.
    coordinator.stop();
}

} // namespace bt6::core::store
