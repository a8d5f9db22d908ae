/*
 * Runs community requests off the message thread and posts their answers back to it. A request
 * method moves its arguments into a LaneJob on lanePool, whose work calls the backend with
 * `closing` as its cancel flag. Downloads go through a coordinator started on first use and are
 * tracked by id in `requested` and `announced`; shares run on sharePool, each with its own cancel
 * flag in shareCancels. `lock` guards those sets, that map and the share wait, since pool threads
 * reach them too. Shutdown sets `closing`, then cancels, then waits for the pools.
 */
#include "store/community/CommunityHost.h"

#include "store/community/SharePipeline.h"
#include "store/host/StoreHost.h"

#include <algorithm>
#include <climits>

namespace bt6::core::store::community {
namespace {

// With two threads a slow request leaves room for one other; a third waits in the pool's queue
// until a thread is free.
juce::ThreadPoolOptions poolOptions(const char* name)
{
    return juce::ThreadPoolOptions{}.withThreadName(name).withNumberOfThreads(2);
}

/// A job of the request pool: one call, whose answer goes to the message thread unless the host is closing.
template <typename Answer, typename Work>
class LaneJob final : public juce::ThreadPoolJob {
public:
    // `closing` is held by reference, so a job must not outlive the host; shutdown waits for the
    // pool before the members go.
    LaneJob(const std::atomic<bool>& closing, CommunityHost::Callback<Answer> done, Work work)
        : juce::ThreadPoolJob("community request"), closing(closing), done(std::move(done)), work(std::move(work))
    {
    }

    JobStatus runJob() override
    {
        // Value-initialised, so a call that fails before filling it still hands the callback a
        // defined answer beside the status.
        Answer answer{};
        CommunityStatus status = work(answer, &closing);
        // Tested after the work, because shutdown may begin while the request runs; the answer is
        // then dropped here.
        if (closing.load() || !done)
            return jobHasFinished;
        // callAsync takes a std::function, which has to be copyable. The shared pointer keeps
        // copies cheap and lets the non-mutable lambda move the contents out.
        auto message = std::make_shared<std::pair<CommunityStatus, Answer>>(std::move(status), std::move(answer));
        juce::MessageManager::callAsync([callback = std::move(done), message] {
            callback(std::move(message->first), std::move(message->second));
        });
        return jobHasFinished;
    }

private:
    const std::atomic<bool>& closing;
    CommunityHost::Callback<Answer> done;
    Work work;
};

// Adapts a status callback to the two-argument form that runLane takes. An empty callback stays
// empty, so that LaneJob's test of `done` still sees it; a wrapper round an empty function would
// throw when called.
CommunityHost::Callback<CommunityHost::Nothing> statusOnly(CommunityHost::StatusCallback done)
{
    if (!done)
        return {};
    return [done = std::move(done)](CommunityStatus status, CommunityHost::Nothing) { done(std::move(status)); };
}

} // namespace

// `downloads` receives the parameter `clock`, not the member of that name, which is declared later
// and not yet bound. The pools are declared last and so destroyed first, while the backend that
// their jobs use still exists.
CommunityHost::CommunityHost(StoreHost& storeHost, const Clock& clock)
    : store(&storeHost), backend(storeHost.transport(), storeHost.storeBackend(), storeHost.setup().objects),
      downloads(backend, clock), clock(clock), lanePool(poolOptions("bt6-t28")), sharePool(poolOptions("bt6-t29"))
{
}

CommunityHost::~CommunityHost()
{
    shutdown();
}

void CommunityHost::shutdown()
{
    // The exchange lets one caller do the work. `closing` is set before the lock is taken, so a
    // share that registers later sees it, and one that registered earlier is found by the loop
    // below.
    if (closing.exchange(true))
        return;
    {
        // Held for the loop alone: a finishing share takes this lock to erase its entry, so
        // keeping it during the waits below would deadlock.
        std::lock_guard guard(lock);
        for (auto& [job, cancel] : shareCancels)
            *cancel = true;
    }
    coordinator.stop();
    // The jobs that run see `closing` or their cancel flag, which the transport polls, so these waits are short.
    lanePool.removeAllJobs(false, INT_MAX);
    // A share still queued for a pool thread is dropped unrun, so it never erases its own entry.
    if (sharePool.removeAllJobs(false, INT_MAX)) {
        // Reached when the pool reports that all its jobs are gone, so no running share still
        // needs its entry; runningShares then answers 0.
        std::lock_guard guard(lock);
        shareCancels.clear();
    }
}

// Queues one request. Once the host is closing the call is dropped without an answer, so a caller
// can't count on `done` being called.
template <typename Answer, typename Work>
void CommunityHost::runLane(Callback<Answer> done, Work work)
{
    if (closing.load())
        return;
    // The `true` gives the job to the pool, which deletes it after it has run or been removed.
    lanePool.addJob(new LaneJob<Answer, Work>(closing, std::move(done), std::move(work)), true);
}

// The account's own result travels as the answer, and the same result, mapped to a community code,
// as the status. The lambda is mutable so that it can overwrite its captured password.
void CommunityHost::signIn(std::string email, std::string password, Callback<StoreStatus> done)
{
    runLane(std::move(done), [this, email = std::move(email), password = std::move(password)](
                                 StoreStatus& out, const std::atomic<bool>* cancel) mutable {
        out = store->storeAccount().signIn(store->transport(), email, password, cancel);
        // Overwrites the characters before clearing, since clear alone sets the length to zero and
        // leaves them in the buffer.
        std::fill(password.begin(), password.end(), '\0');
        password.clear();
        // HTTP status 0 matches no case in the mapping, so a store code without a direct
        // counterpart becomes Refused; the exact one stays in `out`.
        return toCommunityStatus(out, 0);
    });
}

// The query is moved into the job because the work runs after this call has returned. The other
// request methods follow the same pattern.
void CommunityHost::fetchCatalog(CatalogQuery query, Callback<CatalogPage> done)
{
    runLane(std::move(done), [this, query = std::move(query)](CatalogPage& out, const std::atomic<bool>* cancel) {
        return backend.fetchCatalog(query, out, cancel);
    });
}

void CommunityHost::fetchQub(std::string id, Callback<QubDetail> done)
{
    runLane(std::move(done), [this, id = std::move(id)](QubDetail& out, const std::atomic<bool>* cancel) {
        return backend.fetchQub(id, out, cancel);
    });
}

void CommunityHost::fetchCollection(std::string id, Callback<CollectionPage> done)
{
    runLane(std::move(done), [this, id = std::move(id)](CollectionPage& out, const std::atomic<bool>* cancel) {
        return backend.fetchCollection(id, out, cancel);
    });
}

void CommunityHost::fetchMatchSet(std::string drum, std::uint32_t descriptorVersion, Callback<MatchSet> done)
{
    runLane(std::move(done),
        [this, drum = std::move(drum), descriptorVersion](MatchSet& out, const std::atomic<bool>* cancel) {
            return backend.fetchMatchSet(drum, descriptorVersion, out, cancel);
        });
}

void CommunityHost::like(std::string id, bool on, Callback<LikeAnswer> done)
{
    runLane(std::move(done), [this, id = std::move(id), on](LikeAnswer& out, const std::atomic<bool>* cancel) {
        return backend.like(id, on, out, cancel);
    });
}

void CommunityHost::rate(std::string id, int stars, Callback<RateAnswer> done)
{
    // A negative count becomes 0 before the cast: -1 would otherwise wrap to 4294967295. A count
    // such as 4 passes unchanged.
    const auto asked = static_cast<std::uint32_t>(stars < 0 ? 0 : stars);
    runLane(std::move(done), [this, id = std::move(id), asked](RateAnswer& out, const std::atomic<bool>* cancel) {
        return backend.rate(id, asked, out, cancel);
    });
}

void CommunityHost::report(std::string id, std::string reason, std::string note, StatusCallback done)
{
    runLane(statusOnly(std::move(done)),
        [this, id = std::move(id), reason = std::move(reason), note = std::move(note)](Nothing&,
            const std::atomic<bool>* cancel) { return backend.report(id, reason, note, cancel); });
}

void CommunityHost::setHandle(std::string handle, Callback<std::string> done)
{
    runLane(std::move(done), [this, handle = std::move(handle)](std::string& out, const std::atomic<bool>* cancel) {
        return backend.setHandle(handle, out, cancel);
    });
}

void CommunityHost::fetchMine(Callback<MineAnswer> done)
{
    runLane(std::move(done),
        [this](MineAnswer& out, const std::atomic<bool>* cancel) { return backend.fetchMine(out, cancel); });
}

void CommunityHost::unshare(std::string id, StatusCallback done)
{
    runLane(statusOnly(std::move(done)), [this, id = std::move(id)](Nothing&, const std::atomic<bool>* cancel) {
        return backend.unshare(id, cancel);
    });
}

void CommunityHost::unshareCollection(std::string id, StatusCallback done)
{
    runLane(statusOnly(std::move(done)), [this, id = std::move(id)](Nothing&, const std::atomic<bool>* cancel) {
        return backend.unshareCollection(id, cancel);
    });
}

void CommunityHost::deleteShare(std::string id, StatusCallback done)
{
    runLane(statusOnly(std::move(done)), [this, id = std::move(id)](Nothing&, const std::atomic<bool>* cancel) {
        return backend.deleteShare(id, cancel);
    });
}

void CommunityHost::deleteCollection(std::string id, StatusCallback done)
{
    runLane(statusOnly(std::move(done)), [this, id = std::move(id)](Nothing&, const std::atomic<bool>* cancel) {
        return backend.deleteCollection(id, cancel);
    });
}

void CommunityHost::createCollection(CollectionFields fields, Callback<std::string> done)
{
    runLane(std::move(done), [this, fields = std::move(fields)](std::string& out, const std::atomic<bool>* cancel) {
        return backend.createCollection(fields, out, cancel);
    });
}

void CommunityHost::fetchAccountList(AccountList list, std::uint32_t page, Callback<AccountListPage> done)
{
    runLane(std::move(done), [this, list, page](AccountListPage& out, const std::atomic<bool>* cancel) {
        return backend.fetchAccountList(list, page, accountListRows, out, cancel);
    });
}

// Starts the download queue once, under the lock, and returns at once on later calls. The flag is
// never reset, so the folders read at the first download hold for the host's lifetime.
void CommunityHost::ensureDownloads()
{
    std::lock_guard guard(lock);
    if (coordinatorStarted)
        return;
    coordinatorStarted = true;
    const auto root = store->setup().communityFolder;
    // Set before the queue starts, because the first manifest already needs this folder to choose
    // a file name.
    downloads.setFolder(root);
    coordinator.start(&downloads, {store->stagingFolder(), root});
}

// Forgetting the earlier announcement lets a set that is asked for again be handed out again. Ids
// stay in `requested` for the host's lifetime.
void CommunityHost::noteRequested(const std::string& id)
{
    std::lock_guard guard(lock);
    requested.insert(id);
    announced.erase(id);
}

ui::community::logic::GetAnswer CommunityHost::get(const std::string& id)
{
    using ui::community::logic::GetAnswer;
    // The id is checked before the account, so a bad id answers badId even when signed out, and
    // neither refusal starts the queue.
    if (!isCommunityId(id))
        return GetAnswer::badId;
    if (!signedIn())
        return GetAnswer::signIn;
    ensureDownloads();
    // An id is noted after the queue accepts it, so a refused one isn't tracked by this call.
    if (!coordinator.enqueue(communityDownloadId(id)))
        return GetAnswer::notAccepted;
    noteRequested(id);
    return GetAnswer::started;
}

// The queue is started on the caller's thread; the request and the queueing then run on a lane
// thread. When the request fails, the callback gets that status and an empty list.
void CommunityHost::getCollection(std::string id, Callback<std::vector<std::string>> done)
{
    ensureDownloads();
    runLane(std::move(done),
        [this, id = std::move(id)](std::vector<std::string>& queued, const std::atomic<bool>* cancel) {
            CollectionDownload collection;
            auto status = backend.requestCollectionDownload(id, collection, cancel);
            if (!status.ok())
                return status;
            // Must come before the items are queued: a manifest may be fetched as soon as one is,
            // and without its remembered link it would ask the service for another.
            downloads.rememberDownloads(collection.items);
            // An item that the queue doesn't accept is left out of `queued` and the rest go on, so
            // an ok status can come with a short or empty list.
            for (const auto& item : collection.items)
                if (coordinator.enqueueWithNote(communityDownloadId(item.id), {})) {
                    noteRequested(item.id);
                    queued.push_back(item.id);
                }
            return status;
        });
}

DownloadEntry CommunityHost::downloadState(const std::string& id) const
{
    return coordinator.statusOf(communityDownloadId(id));
}

// Polls the queue for each requested id, in id order, while holding the lock.
std::vector<CommunityHost::FinishedDownload> CommunityHost::takeFinishedDownloads()
{
    std::vector<FinishedDownload> finished;
    std::lock_guard guard(lock);
    for (const auto& id : requested) {
        const auto entry = coordinator.statusOf(communityDownloadId(id));
        // The insert stands last so that an id is marked as announced only once it is installed
        // with files. On the next poll the insert finds it there and the id is skipped, until
        // noteRequested erases it.
        if (entry.state == DownloadEntry::State::Installed && !entry.installedFiles.empty()
            && announced.insert(id).second)
            finished.push_back({id, entry.installedFiles});
    }
    return finished;
}

// Applies to shares begun after this call, as each copies the function when it is registered.
void CommunityHost::setShareWait(std::function<bool(std::uint64_t, const std::atomic<bool>*)> wait)
{
    std::lock_guard guard(lock);
    shareWait = std::move(wait);
}

// An entry exists from the call of share until its job ends, so shares still waiting for a thread
// are counted too.
std::size_t CommunityHost::runningShares() const
{
    std::lock_guard guard(lock);
    return shareCancels.size();
}

std::uint64_t CommunityHost::share(ShareJob job, std::function<void(ShareProgress)> progress,
    std::function<void(ShareOutcome)> outcome)
{
    // Zero means that no time was given. The clock's milliseconds are cut to whole seconds, so
    // 1999 ms gives 1.
    if (job.sharedAt == 0)
        job.sharedAt = static_cast<std::uint64_t>(clock.wallMillis() / 1000);
    const std::string stagingFolder = store->setup().dataFolder + "/Community Uploads";
    // Shared by the map and the job, so the flag stays valid for the job whichever lets go first.
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    std::uint64_t number = 0;
    std::function<bool(std::uint64_t, const std::atomic<bool>*)> wait;
    {
        std::lock_guard guard(lock);
        number = ++lastJob;
        // Registered before the job is added; a quick job could otherwise erase its number before
        // it was there, leaving an entry behind.
        shareCancels[number] = cancel;
        if (closing.load())
            *cancel = true;
        wait = shareWait;
    }
    sharePool.addJob([this, number, job = std::move(job), stagingFolder, cancel, progress = std::move(progress),
                         outcome = std::move(outcome), wait = std::move(wait)] {
        // A report passes when its step changes, when it completes a transfer, or 100 ms after the last one.
        ShareStep lastStep = static_cast<ShareStep>(8);
        // Dating the last report 1000 ms back lets the first one through, whatever its step.
        std::uint32_t lastReport = juce::Time::getMillisecondCounter() - 1000;
        const auto relay = [&](const ShareProgress& report) {
            const std::uint32_t now = juce::Time::getMillisecondCounter();
            // The unsigned difference stays right when the counter wraps: from 4294967290 to 54 is
            // 60 ms, so that report is dropped. A dropped report doesn't move lastReport, so
            // steady reports can't hold each other back.
            if (report.step == lastStep && now - lastReport < 100 && report.sent != report.total)
                return;
            lastStep = report.step;
            lastReport = now;
            if (!progress || cancel->load())
                return;
            // Copies both, because the pipeline goes on and may report again before the message
            // thread runs this.
            juce::MessageManager::callAsync([progress, report] { progress(report); });
        };
        SharePolicy policy;
        auto ended = SharePipeline::run(backend, job, stagingFolder, relay, cancel.get(), policy,
            wait ? SharePipeline::Wait(wait) : SharePipeline::Wait{});
        {
            // Erased before the outcome is posted, so runningShares no longer counts this job when
            // the callback runs.
            std::lock_guard guard(lock);
            shareCancels.erase(number);
        }
        if (!closing.load() && outcome)
            juce::MessageManager::callAsync(
                [outcome, ended = std::make_shared<ShareOutcome>(std::move(ended))] { outcome(std::move(*ended)); });
    });
    return number;
}

bool CommunityHost::signedIn() const
{
    return store->signedIn();
}

} // namespace bt6::core::store::community
