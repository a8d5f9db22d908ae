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
};

} // namespace bt6
