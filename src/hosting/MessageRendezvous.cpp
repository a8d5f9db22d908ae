/*
 * Posts a step to the message loop and blocks the caller on a meeting of its own until the message
 * has run or cancel releases it. The meeting and the shared flag stay alive inside a queued
 * message, even after this object is gone.
 */
#include "hosting/MessageRendezvous.h"

#include <juce_events/juce_events.h>

namespace bt6 {

bool MessageRendezvous::runOnMessageThread(std::function<void()> step)
{
    auto meeting = std::make_shared<Meeting>();
    std::shared_ptr<const std::atomic<bool>> stillOpen;
    {
        const std::scoped_lock lock(mutex);
        // Joining the list under the same lock as this check means that cancel either sees the
        // meeting or has already turned the caller away.
        if (!*open)
            return false;
        stillOpen = open;
        waiting.push_back(meeting);
    }

    const bool posted = juce::MessageManager::callAsync([meeting, stillOpen, step = std::move(step)] {
        // Cancelling happens on this thread too, so an open rendezvous stays open while its step runs.
        const bool alive = stillOpen->load();
        if (alive)
            step();
        const std::scoped_lock lock(meeting->mutex);
        meeting->ran = alive;
        meeting->done = true;
        meeting->finished.notify_all();
    });

    bool ran = false;
    if (posted) {
        std::unique_lock lock(meeting->mutex);
        meeting->finished.wait(lock, [&] { return meeting->done; });
        ran = meeting->ran;
    }

    const std::scoped_lock lock(mutex);
    std::erase(waiting, meeting);
    left.notify_all();
    return ran;
}

void MessageRendezvous::cancel()
{
    std::unique_lock lock(mutex);
    *open = false;
    for (const auto& meeting : waiting) {
        const std::scoped_lock released(meeting->mutex);
        meeting->done = true;
        meeting->finished.notify_all();
    }
    // A released thread still locks the mutex to erase its meeting, so returning earlier could
    // destroy the mutex under it.
    left.wait(lock, [&] { return waiting.empty(); });
}

} // namespace bt6

namespace bt6 {

std::size_t MessageRendezvous::waiters() const
{
    const std::scoped_lock lock(mutex);
    return waiting.size();
}

} // namespace bt6
