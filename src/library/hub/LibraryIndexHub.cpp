/*
 * Runs one library index on a background thread and shares it among clients. Clients change the
 * queue or their own seat under the mutex and wake the thread, which alone owns the indexer and
 * does the file work outside the lock. Results go back under the same mutex, as a view for
 * everyone or a browse state for one seat, followed by a notification. Single files and browse
 * requests are served between the files of a long folder scan, so they need not wait for its end.
 */
#include "library/hub/LibraryIndexHub.h"

#include "core/threads/SharedSlot.h"
#include "platform/Files.h"
#include "platform/PathText.h"

namespace bt6::core {

namespace {

/// How often a long scan shows what it has found.
constexpr double publishPeriodMs = 1000.0;

} // namespace

LibraryIndexHub::LibraryIndexHub(std::string indexFile, std::string favoritesFile, LibraryHubEnv environment)
    : indexPath(std::move(indexFile)), favoritesPath(std::move(favoritesFile)), env(std::move(environment))
{}

LibraryIndexHub::~LibraryIndexHub()
{
    // Stops the thread before the members it uses are destroyed.
    thread.stop();
}

void LibraryIndexHub::attach(SeatPtr seat)
{
    const std::scoped_lock lock(mutex);
    seats.push_back(std::move(seat));
    // The favorites double as the mark that the thread has started, so only the first client
    // starts it.
    if (!favorites) {
        favorites.emplace(favoritesPath);
        busy = true;
        thread.start("bt6 library", [this] { run(); });
    }
}

void LibraryIndexHub::request(const std::function<void()>& change)
{
    const std::scoped_lock lock(mutex);
    // Runs with the mutex held, so the change must not call anything that takes it again.
    change();
    // Set under the same lock as the change, so a client that asks right afterwards already sees
    // the hub as busy.
    busy = busy || hasRequests();
    thread.wake();
}

void LibraryIndexHub::run()
{
    lib::Indexer indexer(indexPath, env);
    bool pruned = false;
    while (!thread.stopRequested()) {
        // New roots come first, so that the scans below are judged by them.
        if (auto roots = locked([this] { return queue.takeNewRoots(); }))
            indexer.setRoots(std::move(*roots));
        serveUrgentRequests(indexer);
        publish(indexer);

        if (const auto folder = locked([this] { return queue.takeFolder(); })) {
            runFolderScan(indexer, *folder);
            // One folder a round: roots and urgent requests get their turn before the next one.
            continue;
        }
        indexer.saveIfChanged();
        // Pruning drops measurements that no record names, so it waits until the roots are known
        // and the queue is empty. It happens once in the thread's life.
        if (!pruned && locked([this] { return !view.folders.empty() && queue.empty(); })) {
            indexer.pruneMeasurements();
            pruned = true;
        }
        if (goIdle())
            thread.wait();
    }
    indexer.saveIfChanged();
}

void LibraryIndexHub::serveUrgentRequests(lib::Indexer& indexer)
{
    // A copy of the list, so the lock is not held while browsing. The shared pointers keep a seat
    // alive if its client leaves meanwhile.
    for (const SeatPtr& seat : locked([this] { return seats; }))
        runBrowse(indexer, *seat);

    while (!thread.stopRequested()) {
        const auto path = locked([this] { return queue.takePath(); });
        if (!path)
            return;
        // A folder becomes a queued scan, since scanning it here would hold up the other urgent
        // requests.
        if (fs::stat(*path).isDirectory)
            locked([&] { queue.addFolder(*path, false, env.clock->nowMillis()); });
        else
            indexer.scanFile(*path, [this] { return thread.stopRequested(); });
    }
}

void LibraryIndexHub::runBrowse(lib::Indexer& indexer, Seat& seat)
{
    // Taking the job clears the flag in the same step, so a request that arrives later sets it
    // again and gets its own run.
    auto job =
        locked([&] { return std::exchange(seat.browseWanted, false) ? std::optional(seat.browse) : std::nullopt; });
    if (!job)
        return;

    // Reads the seat, so the caller must hold the mutex. If the client picks another folder while
    // generation 4 is being browsed, the seat moves to 5, the scan is cancelled and its result
    // dropped.
    const auto isOutdated = [&] { return thread.stopRequested() || seat.browse.generation != job->generation; };
    auto [records, problem] = indexer.browse(job->folder, [&] { return locked(isOutdated); });
    job->ready = true;
    job->snapshot = {std::make_shared<const std::vector<lib::IndexRecord>>(std::move(records)), job->generation};
    job->problem = std::move(problem);

    const std::scoped_lock lock(mutex);
    if (!isOutdated()) {
        seat.browse = std::move(*job);
        seat.notify();
    }
}

void LibraryIndexHub::runFolderScan(lib::Indexer& indexer, const std::string& folder)
{
    const auto cancelled = [this] { return thread.stopRequested() || locked([this] { return queue.hasNewRoots(); }); };
    double publishedAtMs = env.clock->nowMillis();
    indexer.scanFolder(folder, cancelled, [&] {
        serveUrgentRequests(indexer);
        // With the last publication at 0 ms, a file done at 400 ms publishes nothing and one done
        // at 1,000 ms does. The clock is read again afterwards, so the time spent publishing does
        // not count towards the next period.
        if (env.clock->nowMillis() - publishedAtMs >= publishPeriodMs) {
            publish(indexer);
            publishedAtMs = env.clock->nowMillis();
        }
    });
    // A scan that was cut short is not marked as finished.
    if (!cancelled())
        locked([&] { queue.finishFolder(folder, env.clock->nowMillis()); });
}

void LibraryIndexHub::publish(lib::Indexer& indexer)
{
    auto changed = indexer.takeChangedView();
    if (!changed)
        return;

    const std::scoped_lock lock(mutex);
    std::swap(view, *changed); // the old records are freed after the lock is
    // The first call brings a view even for an empty index, so clients become ready in that case
    // too.
    ready = true;
    for (const SeatPtr& seat : seats)
        seat->notify();
}

bool LibraryIndexHub::goIdle()
{
    const std::scoped_lock lock(mutex);
    // Checked and set under one lock, so a request either shows up here or sets `busy` itself
    // afterwards.
    busy = hasRequests();
    return !busy;
}

bool LibraryIndexHub::hasRequests() const
{
    // The caller holds the mutex.
    return !queue.empty() || std::ranges::any_of(seats, &Seat::browseWanted);
}

LibraryIndexHub::Client::Client(std::shared_ptr<LibraryIndexHub> sharedHub) : hub(std::move(sharedHub))
{
    // The hub calls this with its mutex held, and `snapshot` takes that mutex, so the callback is
    // posted and not run on the spot.
    seat->notify = [this, alive = lifetime.token()] {
        postIfAlive(alive, [this] {
            if (onChange)
                onChange(snapshot());
        });
    };
    hub->attach(seat);
}

LibraryIndexHub::Client::~Client()
{
    const std::scoped_lock lock(hub->mutex);
    // Makes a browse in progress outdated, so its result is dropped and this client is not
    // notified. The lock ends before the members go, which matters if this was the last client and
    // the hub goes with it.
    ++seat->browse.generation;
    seat->browseWanted = false;
    std::erase(hub->seats, seat);
}

void LibraryIndexHub::Client::setRootFolders(const std::vector<std::string>& folders)
{
    std::vector<std::string> roots;
    for (const std::string& folder : folders)
        if (!folder.empty())
            roots.push_back(fs::absolutePath(folder));
    hub->request([&] { hub->queue.setRoots(roots); });
}

void LibraryIndexHub::Client::requestFolderScan(const std::string& folder, bool skipRecent)
{
    hub->request([&] { hub->queue.addFolder(fs::absolutePath(folder), skipRecent, hub->env.clock->nowMillis()); });
}

void LibraryIndexHub::Client::requestRescan(const std::string& path)
{
    hub->request([&] { hub->queue.addPath(fs::absolutePath(path)); });
}

void LibraryIndexHub::Client::setBrowseFolder(const std::string& folder)
{
    hub->request([&] {
        // The whole state is replaced under a new generation, which also cancels a browse that is
        // still running. An empty folder stays empty and yields an empty listing.
        seat->browse = {folder.empty() ? folder : fs::absolutePath(folder), seat->browse.generation + 1};
        seat->browseWanted = true;
    });
}

bool LibraryIndexHub::Client::isReady() const
{
    return hub->locked([this] { return hub->ready; });
}

bool LibraryIndexHub::Client::isBusy() const
{
    return hub->locked([this] { return hub->busy; });
}

lib::IndexSnapshot LibraryIndexHub::Client::snapshot() const
{
    return hub->locked([this] { return hub->view.snapshot; });
}

std::vector<lib::FolderStatus> LibraryIndexHub::Client::folderStatuses() const
{
    return hub->locked([this] { return hub->view.folders; });
}

lib::BrowseState LibraryIndexHub::Client::browseState() const
{
    return hub->locked([this] { return seat->browse; });
}

std::shared_ptr<LibraryIndexHub> acquireLibraryIndexHub(const std::string& indexFile, const std::string& favoritesFile)
{
    static std::mutex mutex;
    // One slot for each pair of files, so clients that name the same two paths meet at the same
    // slot. The paths are compared as text.
    static std::map<std::pair<std::string, std::string>, SharedSlot<LibraryIndexHub>> hubs;

    const std::scoped_lock lock(mutex);
    return hubs[{indexFile, favoritesFile}].acquire([&] {
        // For "/lib/index" the measurements go to "/lib/Measurements".
        const std::string measurements = fs::joinPath(fs::parentPath(indexFile), "Measurements");
        return std::make_shared<LibraryIndexHub>(indexFile, favoritesFile, juceLibraryHubEnv(measurements));
    });
}

} // namespace bt6::core
