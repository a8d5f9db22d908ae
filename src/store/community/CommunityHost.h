#pragma once

#include "store/community/CommunityDownloadBackend.h"
#include "store/community/HttpCommunityBackend.h"
#include "store/community/ShareRecords.h"
#include "store/download/DownloadCoordinator.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>

namespace bt6::core::store {
class StoreHost;
}

namespace bt6::ui::community::logic {

/// What the editor's get hook answers.
enum class GetAnswer : std::uint8_t { started = 0, signIn = 2, badId = 3, notAccepted = 4 };

} // namespace bt6::ui::community::logic

namespace bt6::core::store::community {

/// The one way into the community service. Requests run on the pool "bt6-t28" (two threads) and answer on the
/// message thread; community downloads run on a download queue of their own, started by the first download.
/// Every operation is for the message thread. After `shutdown` no callback is called.
class CommunityHost {
public:
    /// The answer of operations whose callbacks take only a status.
    struct Nothing {};

    struct FinishedDownload {
        std::string id;
        std::vector<std::string> files;
    };

    template <typename Answer>
    using Callback = std::function<void(CommunityStatus, Answer)>;
    using StatusCallback = std::function<void(CommunityStatus)>;

    static constexpr std::uint32_t accountListRows = 40;

    explicit CommunityHost(StoreHost& store, const Clock& clock = systemClock());
    ~CommunityHost();
    CommunityHost(const CommunityHost&) = delete;
    CommunityHost& operator=(const CommunityHost&) = delete;

    void fetchCatalog(CatalogQuery query, Callback<CatalogPage> done);
    void fetchQub(std::string id, Callback<QubDetail> done);
    void fetchCollection(std::string id, Callback<CollectionPage> done);
    void fetchMatchSet(std::string drum, std::uint32_t descriptorVersion, Callback<MatchSet> done);
    void like(std::string id, bool on, Callback<LikeAnswer> done);
    void rate(std::string id, int stars, Callback<RateAnswer> done);
    void report(std::string id, std::string reason, std::string note, StatusCallback done);
    void setHandle(std::string handle, Callback<std::string> done);
    void fetchMine(Callback<MineAnswer> done);
    void unshare(std::string id, StatusCallback done);
    void unshareCollection(std::string id, StatusCallback done);
    void deleteShare(std::string id, StatusCallback done);
    void deleteCollection(std::string id, StatusCallback done);
    void createCollection(CollectionFields fields, Callback<std::string> done);
    void fetchAccountList(AccountList list, std::uint32_t page, Callback<AccountListPage> done);

    /// Runs a share on the pool "bt6-t29" (two threads): progress at most every 100 ms per step, and the outcome,
    /// reach the message thread. Returns the job's number, from 1 up.
    std::uint64_t share(ShareJob job, std::function<void(ShareProgress)> progress,
        std::function<void(ShareOutcome)> outcome);

    /// How a share job waits between its tries; tests count the waits instead.
    void setShareWait(std::function<bool(std::uint64_t, const std::atomic<bool>*)> wait);

    /// The number of share jobs that have started and not finished.
    std::size_t runningShares() const;

    /// Queues every set of a collection; the callback gets the ids that were queued, in the service's order.
    void getCollection(std::string id, Callback<std::vector<std::string>> done);

    /// Queues the download of one set.
    ui::community::logic::GetAnswer get(const std::string& id);

    /// The download queue's entry for the set.
    DownloadEntry downloadState(const std::string& id) const;

    /// The sets whose downloads have finished since they were asked for, each handed out once per request.
    std::vector<FinishedDownload> takeFinishedDownloads();

    /// Whether the store account is signed in.
    bool signedIn() const;

    /// Signs the store account in with the address and password; the answer is the account's outcome. The password
    /// is sent once and wiped when the request ends.
    void signIn(std::string email, std::string password, Callback<StoreStatus> done);

    /// Tests store a handle through it; the product reaches the backend only through the host.
    CommunityBackend& communityBackend() noexcept { return backend; }

    /// Cancels every request and download and waits for them: running jobs end within the transport's cancel
    /// poll, and none of them calls back. A second call does nothing.
    void shutdown();

private:
    template <typename Answer, typename Work>
    void runLane(Callback<Answer> done, Work work);
    void ensureDownloads();
    void noteRequested(const std::string& id);

    StoreHost* store;
    HttpCommunityBackend backend;
    CommunityDownloadBackend downloads;
    DownloadCoordinator coordinator;
    std::atomic<bool> closing{false};
    mutable std::mutex lock;
    bool coordinatorStarted = false;
    std::set<std::string> requested;
    std::set<std::string> announced;
    std::uint64_t lastJob = 0;
    std::map<std::uint64_t, std::shared_ptr<std::atomic<bool>>> shareCancels;
    std::function<bool(std::uint64_t, const std::atomic<bool>*)> shareWait;
    const Clock& clock;
    juce::ThreadPool lanePool;
    juce::ThreadPool sharePool;
};

} // namespace bt6::core::store::community
