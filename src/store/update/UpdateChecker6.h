#pragma once

#include "core/Clock.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace bt6::core {

/// Asks the store for the newest version of the product and says when it is newer than this one. One answer is
/// shared by the whole process and used again for 21600 s; a failed check keeps nothing. Message thread, except
/// that the fetch runs on the checker's own thread and may be cancelled through its flag.
class UpdateChecker6 {
public:
    /// Fills in the newest version; false when the store could not be asked.
    using Fetch = std::function<bool(std::string& newest, const std::atomic<bool>* cancel)>;

    static constexpr std::int64_t reuseSeconds = 21600;

    UpdateChecker6(std::string currentVersion, Fetch fetch, const Clock& clock = systemClock());
    ~UpdateChecker6();
    UpdateChecker6(const UpdateChecker6&) = delete;
    UpdateChecker6& operator=(const UpdateChecker6&) = delete;

    /// Uses the process's answer while it is young enough, else checks on the checker's thread. Does nothing while
    /// a check runs.
    void start();

    /// "Version <v> is available" once a newer version is known; empty otherwise. Any thread.
    std::string updateText() const;

    /// Whether `candidate` is a later dotted version than `current` ("6.0.14" after "6.0.13", "6.1" after "6.0.9").
    static bool isNewer(const std::string& candidate, const std::string& current);

    /// Forgets the process's answer (tests).
    static void forgetSharedAnswer();

private:
    void adopt(const std::string& newest);

    const std::string current;
    const Fetch fetch;
    const Clock& clock;
    mutable std::mutex lock;
    std::string text;
    std::atomic<bool> cancel{false};
    std::atomic<bool> running{false};
    std::thread thread;
};

} // namespace bt6::core
