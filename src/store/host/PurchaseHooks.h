#pragma once

#include "store/download/DownloadCoordinator.h"

#include <functional>
#include <string>

namespace bt6::core::store {

/// What the purchase flow of a store offer asks of the store client. Message thread; any hook may be empty.
struct PurchaseHooks {
    /// The library as last listed: whether it may be downloaded, and its https page (empty when it has none).
    std::function<bool(const std::string& id)> isOwned;
    std::function<std::string(const std::string& id)> pageOf;
    /// Queues the library's download; false when the queue refused it.
    std::function<bool(const std::string& id)> download;
    std::function<DownloadEntry(const std::string& id)> statusOf;
    std::function<void(const std::string& id)> cancel;
};

} // namespace bt6::core::store
