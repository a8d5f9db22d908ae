#pragma once

#include "store/account/StoreAccount.h"
#include "store/community/CommunityAddresses.h"
#include "store/download/DownloadCoordinator.h"
#include "store/http/HttpStoreBackend.h"
#include "store/http/StoreTransport.h"

#include <atomic>
#include <memory>
#include <string>

namespace bt6::core::store {

/// Where the store client keeps its files and which services it talks to.
struct StoreSetup {
    std::string dataFolder;        ///< the account file and the "Downloads" staging folder
    std::string communityFolder;   ///< where community sets are installed
    TransportSettings transport;   ///< the store's base address and the trust file
    community::ObjectHosts objects; ///< the hosts that files come from and go to

    /// The user's settings ("ui.store.address", "ui.community.objectAddress", "ui.community.deliveryAddress",
    /// "ui.network.trustFile"), the data folder and the default sample-set folder's "Community". Not the audio
    /// thread.
    static StoreSetup fromUserSettings();
};

/// The store client's core: the HTTPS transport, the signed-in account, the request helper and the store's own
/// download queue. Made on the message thread; its parts are for any thread but the audio thread.
class StoreHost {
public:
    explicit StoreHost(StoreSetup setup);
    ~StoreHost();
    StoreHost(const StoreHost&) = delete;
    StoreHost& operator=(const StoreHost&) = delete;

    StoreTransport& transport() noexcept { return http; }
    HttpStoreBackend& storeBackend() noexcept { return requests; }
    StoreAccount& storeAccount() noexcept { return account; }
    DownloadCoordinator& downloads() noexcept { return coordinator; }
    const StoreSetup& setup() const noexcept { return config; }

    /// Any thread. Whether a store account is signed in.
    bool signedIn() const { return account.isSignedIn(); }

    /// The staging folder of downloads: the data folder's "Downloads".
    std::string stagingFolder() const;

    /// Ends every transfer, stops the download queue and joins its worker. A second call does nothing.
    void shutdown();

private:
    const StoreSetup config;
    StoreTransport http;
    StoreAccount account;
    HttpStoreBackend requests;
    DownloadCoordinator coordinator;
};

} // namespace bt6::core::store
