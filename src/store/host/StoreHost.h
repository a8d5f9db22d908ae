#pragma once

#include "core/threads/Lifetime.h"
#include "store/account/StoreAccount.h"
#include "store/community/CommunityAddresses.h"
#include "store/download/DownloadCoordinator.h"
#include "store/host/PurchaseHooks.h"
#include "store/http/HttpStoreBackend.h"
#include "store/http/StoreTransport.h"
#include "store/packs/HttpPackBackend.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace bt6::core::store {

/// Where the store client keeps its files and which services it talks to.
struct StoreSetup {
    std::string dataFolder;        ///< the account file and the "Downloads" staging folder
    std::string communityFolder;   ///< where community sets are installed
    std::string packFolder;        ///< where store libraries are installed
    TransportSettings transport;   ///< the store's base address and the trust file
    community::ObjectHosts objects; ///< the hosts that files come from and go to

    /// The user's settings ("ui.store.address", "ui.community.objectAddress", "ui.community.deliveryAddress",
    /// "ui.network.trustFile"), the data folder and the default sample-set folder's "Community" and "Store". Not the
    /// audio thread.
    static StoreSetup fromUserSettings();
};

/// The store client's core: the HTTPS transport, the signed-in account, the request helpers, the store's own
/// download queue and the catalog as last fetched. Made, refreshed and shut down on the message thread; its parts
/// are for any thread but the audio thread. Jobs and completions come back on the message thread, never after
/// `shutdown`.
class StoreHost {
public:
    using Job = std::function<void()>;
    using DetailDone = std::function<void(bool ok, LibraryDetail)>;

    explicit StoreHost(StoreSetup setup);
    ~StoreHost();
    StoreHost(const StoreHost&) = delete;
    StoreHost& operator=(const StoreHost&) = delete;

    StoreTransport& transport() noexcept { return http; }
    HttpStoreBackend& storeBackend() noexcept { return requests; }
    HttpPackBackend& packBackend() noexcept { return packs; }
    StoreAccount& storeAccount() noexcept { return account; }
    DownloadCoordinator& downloads() noexcept { return coordinator; }
    const StoreSetup& setup() const noexcept { return config; }

    /// Any thread. Whether a store account is signed in.
    bool signedIn() const { return account.isSignedIn(); }

    /// The staging folder of downloads: the data folder's "Downloads".
    std::string stagingFolder() const;

    // The catalog as last fetched. Any thread; each is read under the host's lock.
    /// Whether the last refresh fetched both the catalog and the libraries.
    bool catalogLoaded() const;
    /// Whether a refresh is fetching them now.
    bool catalogAsking() const;
    /// Whether a refresh has ended and the last one to end did not fetch both.
    bool catalogFailed() const;
    std::vector<StorePack> catalog() const;
    std::vector<StoreLibrary> libraries() const;
    /// The library of that id in the last list; null when there is none.
    std::optional<StoreLibrary> library(const std::string& id) const;

    /// Message thread. Only the first call starts a refresh: its thread fetches the catalog and the libraries,
    /// keeps both, counts the catalog as loaded when both came, and posts the job. Later calls drop their job unrun.
    void refreshLibraries(Job job);

    /// Message thread. Refreshes again: each list is replaced only when its fetch succeeded; then the job is posted.
    /// A call while this refresh runs drops its job unrun.
    void post(Job job);

    /// Message thread. Fetches a library's detail on the store's pool; `done` runs on the message thread with
    /// whether the fetch succeeded.
    void fetchDetail(const std::string& id, DetailDone done);

    /// Points the download queue at the pack backend, the staging folder and the pack folder. Later calls do
    /// nothing.
    void attachDownloads();

    /// Any thread. The files that downloads installed since the last call.
    std::vector<std::string> takeInstalledPaths();

    /// The purchase flow's calls over this host, for the library's store offers. They live as long as the host.
    PurchaseHooks makeHooks();

    /// Ends every transfer, drops what is posted, stops the download queue and joins its threads. A second call
    /// does nothing.
    void shutdown();

private:
    struct Fetched {
        StoreStatus catalogStatus, librariesStatus;
        std::vector<StorePack> packs;
        std::vector<StoreLibrary> libraries;
    };

    Fetched fetchBoth();
    /// Keeps what came (all of it, or only the lists that came) and counts the refresh as ended.
    void keep(Fetched fetched, bool onlyWhatCame);
    void postJob(Job job);

    const StoreSetup config;
    StoreTransport http;
    StoreAccount account;
    HttpStoreBackend requests;
    HttpPackBackend packs;
    DownloadCoordinator coordinator;

    mutable std::mutex catalogLock;
    bool loaded = false;
    bool refreshEnded = false;
    std::vector<StorePack> packRows;
    std::vector<StoreLibrary> libraryRows;
    std::vector<std::string> installedPaths;
    bool downloadsAttached = false;

    std::atomic<bool> closing{false};
    std::atomic<bool> refreshing{false};
    std::atomic<int> refreshesRunning{0};
    bool firstRefreshStarted = false;
    std::thread firstRefresh, laterRefresh;
    core::Lifetime lifetime;
    juce::ThreadPool pool{juce::ThreadPoolOptions{}.withThreadName("bt6-store").withNumberOfThreads(1)};
};

} // namespace bt6::core::store
