#pragma once

#include "processor/ProcessorContext.h"

namespace bt6 {

/// How late the output is, and so what the host is told to compensate.
class LatencyReport {
public:
    enum class Reason : std::uint8_t { Construction, Refresh, AraBinding };

    explicit LatencyReport(ProcessorContext& shared) : context(shared) {}

    /// @name Under the state lock
    /// @{

    /// Reports the lanes' look-ahead plus the stems' share.
    void refresh();
    /// Tells the host, unless it knows already.
    void report(int samples, Reason reason);
    /// Counts from the next `refresh`.
    void setStemLatency(int samples) noexcept { stemSamples = samples; }
    int stemLatency() const noexcept { return stemSamples; }
    /// @}

    /// Not under the state lock. The VST3 wrapper tells the host of a change made off the message thread later, from
    /// that thread; a host that learns of it while it renders may change its own delays midway. So a host's call that
    /// changed the latency waits here, at most `announceWaitMs`, until the host has been told, before it returns.
    void awaitAnnouncement();

    /// @name Any thread.
    /// @{
    int samples() const noexcept { return reported; }
    /// How far the host renders ahead of what is heard, where that is known.
    std::int64_t hostRenderAhead() const noexcept;
    /// How far the analysed audio lags behind the host's position.
    std::int64_t captureLatencySamples() const noexcept;
    /// @}

private:
    ProcessorContext& context;
    int stemSamples = 0;
    std::atomic<int> reported{0};
    std::atomic<bool> announcementQueued{false};
};

} // namespace bt6
