#pragma once

#include "core/threads/Lifetime.h"

#include <atomic>
#include <functional>
#include <string>
#include <thread>

namespace bt6::core::store {
class StoreTransport;
}

namespace bt6::ui::store {

/// The store page's clip player: it fetches a preview clip into its cache folder once, then hands the file to the
/// preview player, and remembers which address it plays. A newer audition or `stop` drops a fetch still under way.
/// Message thread; the fetch runs on the audition's own thread.
class StoreAudition {
public:
    enum class Failure : int { NoAddress = 1, NotFetched = 2, NotPlayed = 3 };

    struct Player {
        std::function<bool(const std::string& path)> play; ///< False when the file cannot be played.
        std::function<void()> stop;
    };

    StoreAudition(core::store::StoreTransport& transport, std::string cacheFolder, Player player);
    ~StoreAudition();
    StoreAudition(const StoreAudition&) = delete;
    StoreAudition& operator=(const StoreAudition&) = delete;

    /// Called with a `Failure` when a clip could not be heard.
    std::function<void(int reason)> onFailure;

    /// Plays the clip at the https address, fetching it first when the cache lacks it.
    void audition(const std::string& address);
    void stop();

    /// The clip that plays or is being fetched; empty after `stop`.
    const std::string& currentAddress() const noexcept { return address; }

    /// Where the clip of that address is kept.
    std::string cachePathFor(const std::string& clipAddress) const;

private:
    void fetchThenPlay(const std::string& clipAddress, const std::string& path);
    void play(const std::string& path);
    void fail(Failure);
    void endFetch();

    core::store::StoreTransport& transport;
    const std::string folder;
    const Player player;
    std::string address;
    std::atomic<bool> cancelFetch{false};
    std::thread fetch;
    core::Lifetime lifetime;
};

} // namespace bt6::ui::store
