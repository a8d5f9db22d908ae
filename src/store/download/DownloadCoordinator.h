#pragma once

#include "core/Clock.h"
#include "store/download/StoreBackend.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace bt6::core::store {

/// Where one download is staged and installed.
struct DownloadDirs {
    std::string stagingFolder;
    std::string installRoot;
};

/// The state of one pack's download.
struct DownloadEntry {
    enum class State : std::uint8_t {
        Idle = 0,
        Queued = 1,
        Fetching = 2,
        Downloading = 3,
        Installing = 4,
        Installed = 5,
        Failed = 6,
    };

    std::string key;
    State state = State::Idle;
    std::string statusText;
    DownloadProgress progress;
    std::vector<std::string> installedFiles;
    std::int64_t retryInMs = 0;      ///< What is left of the back-off before the next try, while one is waited for.
    std::int64_t retryDueMicros = 0; ///< When the next try is due, on the coordinator's clock; 0 while none waits.
};

/// A queue of pack downloads with one worker thread, started by the first accepted request. Each pack's files are
/// staged, resumed after a failure, checked against their SHA-256 and moved below the install root. A failure that
/// may pass is retried after a back-off of 1 s that doubles up to 60 s, until `triesWhileFailing` tries have failed
/// so: then the pack ends Failed with the last reason, keeping what it staged, and a new request starts the count
/// again. Any thread but the audio thread; the state-change callback runs on the worker thread (name "bt6-downloads").
class DownloadCoordinator {
public:
    using StateChange = std::function<void(const DownloadEntry&)>;
    /// Waits the back-off, or less when woken; answers false once the coordinator stops.
    using Wait = std::function<bool(std::int64_t milliseconds)>;

    static constexpr std::int64_t firstBackoffMs = 1000;
    static constexpr std::int64_t maxBackoffMs = 60000;
    static constexpr int attemptsPerKind = 5;
    /// About two minutes of back-off: long enough for a dropped connection to come back, short enough that a
    /// service which has gone away is not asked for as long as the program runs.
    static constexpr int triesWhileFailing = 8;

    /// The clock counts down the back-off that `statusOf` reports.
    explicit DownloadCoordinator(const Clock& clock = systemClock());
    ~DownloadCoordinator();
    DownloadCoordinator(const DownloadCoordinator&) = delete;
    DownloadCoordinator& operator=(const DownloadCoordinator&) = delete;

    /// Sets the backend, the folders and the callback; starts no thread.
    void start(StoreBackend* backend, DownloadDirs dirs, StateChange onChange = {});

    /// Replaces how back-offs are waited for (tests count them instead).
    void setWait(Wait wait);

    bool enqueue(const std::string& key) { return enqueueWithNote(key, {}); }

    /// Queues the key, or finds it queued or running already: true. False for an empty key, without a backend,
    /// or once stopped.
    bool enqueueWithNote(const std::string& key, const std::string& note);

    /// A waiting key leaves the queue and forgets its entry; the running one is asked to stop, with the status
    /// "Stopping", and keeps what it staged, so that a later request resumes it.
    void cancel(const std::string& key);

    /// Installs that key's pack below its own root in place of the shared one, from its next start.
    void setInstallRoot(const std::string& key, std::string installRoot);

    /// A copy of the key's entry, with the back-off left as of now; a fresh idle one for a key never seen.
    DownloadEntry statusOf(const std::string& key) const;

    /// Cancels the running download, empties the queue and joins the worker. A second call does nothing.
    void stop();

private:
    struct Outcome;

    void workerLoop();
    void runOne(const std::string& key);
    StoreStatus fetchAndInstall(const std::string& key, StoreBackend& backend, const DownloadDirs& dirs,
        std::vector<std::string>& installed);
    /// `pack`: the bytes of the pack's earlier files and of the whole pack, so that the entry's progress is the
    /// pack's rather than the one file's.
    StoreStatus stageFile(const std::string& key, StoreBackend& backend, const ManifestFile& file,
        const std::string& stagingPath, DownloadProgress pack);
    void update(const std::string& key, const std::function<void(DownloadEntry&)>& change);
    bool waitBackoff(std::int64_t milliseconds);
    /// The entry with its back-off counted down to now.
    DownloadEntry withBackoffLeft(DownloadEntry) const;

    const Clock& clock;
    mutable std::mutex lock;
    std::condition_variable wake;
    StoreBackend* backend = nullptr;
    DownloadDirs dirs;
    StateChange onChange;
    Wait wait;
    std::deque<std::string> queue;
    std::map<std::string, std::string> notes;
    std::map<std::string, std::string> ownRoots;
    std::map<std::string, DownloadEntry> entries;
    std::string current;
    bool stopped = false;
    std::atomic<bool> cancelRunning{false};
    std::thread worker;
};

} // namespace bt6::core::store
