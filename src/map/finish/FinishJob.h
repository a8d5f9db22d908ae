#pragma once

#include "map/finish/AnalysisCache.h"
#include "map/finish/FinishSource.h"

namespace bt6::map {

/// Names the settings that decide a run's hits; 0, which is never cached, when a pre-chain has a say as well.
std::uint64_t settingsFingerprint(const AnalysisInput& input) noexcept;

/// Fjb6, the finish job: one lane analysed again, window by window, over the ranges that wait for it.
struct Fjb6 {
    // Fixed once the job has started, so any thread may use these and the const functions.
    std::uint8_t lane = 0;
    std::shared_ptr<const finish::Fsa6> finish;
    AnalysisInput input;
    std::uint64_t fingerprint = 0;
    RangeSet pending;
    std::shared_ptr<std::atomic<bool>> cancel = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<Fkp6> cache;
    std::uint64_t ownerId = 0;
    std::uint64_t ownerGeneration = 0;
    std::shared_ptr<finish::Fwk6> timer;
    int rate = 0;

    // Message thread.
    bool traced = false; ///< the user is waiting for it, as against still dragging a control
    double startMs = 0.0;
    std::optional<double> shownMs; ///< since when its progress has been on display
    int pendingTasks = 0;
    int windowsSeen = 0;
    int cachedWindows = 0;

    /// Of a local record: its windows, joined where they touch, that hold a pending position.
    std::vector<finish::FinishWindow> planFinishWindows() const;

    void dropWindowsNotPending(std::vector<finish::FinishWindow>& windows) const;

    /// Null when the window has not been analysed with these settings.
    Fkp6::Result cachedResult(const finish::FinishWindow& window) const;

    void store(const Fkp6::Result& result) const;

    /// Of a local record: from the cache, or analysed now and cached.
    Fkp6::Result finishWindowCached(const finish::FinishWindow& window) const;

    Fkp6::Key cacheKey(const finish::FinishWindow& window) const noexcept
    {
        return {ownerId, lane, fingerprint, finish->sourceKey, window};
    }
};

} // namespace bt6::map
