#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace bt6 {

/// Runs steps on the message thread for threads that must wait for them. Its owner cancels it before it goes, which
/// releases every waiting thread, so that a thread which the owner's teardown may wait for never waits for a message
/// that will not run.
class MessageRendezvous {
public:
    ~MessageRendezvous() { cancel(); }

    /// Not the message thread. Posts the step and waits until it has run; false when it was cancelled first, or when
    /// no message loop runs.
    bool runOnMessageThread(std::function<void()> step);

    /// Message thread. Steps that have not run yet will not; waiting threads return at once, and this returns once
    /// none of them is still inside `runOnMessageThread`.
    void cancel();

    /// Any thread. How many threads wait now.
    std::size_t waiters() const;

private:
    /// What a waiting thread and its message share.
    struct Meeting {
        mutable std::mutex mutex;
        std::condition_variable finished;
        bool done = false, ran = false;
    };

    mutable std::mutex mutex;
    std::condition_variable left;
    /// Outlives the rendezvous in the messages that are still queued. Cleared on the message thread only.
    std::shared_ptr<std::atomic<bool>> open = std::make_shared<std::atomic<bool>>(true);
    std::vector<std::shared_ptr<Meeting>> waiting;             ///< under `mutex`
};

} // namespace bt6
