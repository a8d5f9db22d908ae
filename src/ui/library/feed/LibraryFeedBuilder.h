#pragma once

#include "core/threads/Worker.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

namespace bt6::ui::library {

/// One background thread that runs keyed jobs for the library views and hands their results to the message thread.
/// Only the newest job of a key is worth running: a submit replaces the key's waiting job, and a result is installed
/// only when no newer job of its key was submitted since. Waiting jobs run in key order.
///
/// Jobs must not hold the builder: the last owner may let go of it while a job runs, and the builder cannot end its
/// own thread. They share its cancel flag instead, which outlives it.
class LibraryFeedBuilder {
public:
    using Key = std::uintptr_t;
    /// Message thread. Empty when there is nothing to install.
    using Installer = std::function<void()>;
    /// Worker thread (bt6 library feed).
    using Job = std::function<Installer()>;
    /// Hands a closure to the message thread.
    using Post = std::function<void(std::function<void()>)>;
    using CancelFlag = std::shared_ptr<const std::atomic<bool>>;

    /// Throws `std::system_error` when the thread cannot start.
    explicit LibraryFeedBuilder(Post post);
    /// Not the audio thread. The owner's, never the builder's own. Cancels the running job and drops the waiting ones.
    ~LibraryFeedBuilder();
    LibraryFeedBuilder(const LibraryFeedBuilder&) = delete;
    LibraryFeedBuilder& operator=(const LibraryFeedBuilder&) = delete;

    /// Any thread.
    void submit(Key key, Job job);

    /// Any thread. Results of the key still in flight are dropped, and its waiting job with them.
    void invalidate(Key key);

    /// True once the builder is going; jobs test it between units of work.
    CancelFlag cancelFlag() const { return cancel; }

private:
    struct State {
        std::mutex mutex;
        std::map<Key, std::uint64_t> generations; ///< The newest of each key; never removed.
    };
    struct PendingJob {
        std::uint64_t generation = 0;
        Job job;
    };

    std::uint64_t raiseGeneration(Key key);
    void serveQueue();

    const std::shared_ptr<State> state = std::make_shared<State>();
    const Post post;
    std::mutex queueMutex;
    std::map<Key, PendingJob> queue;
    bool stopping = false;
    const std::shared_ptr<std::atomic<bool>> cancel = std::make_shared<std::atomic<bool>>(false);
    core::Worker worker; ///< Last, so that it stops before the rest goes.
};

} // namespace bt6::ui::library
