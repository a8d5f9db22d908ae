#pragma once

#include <cstdint>
#include <optional>

namespace bt6::kitsense {

/// Tells the audio thread how long it may wait for the stem worker in one block.
///
/// Waiting is safe only while the host runs ahead of real time, as it does when it fills its buffers after a start
/// or a jump. Times are on the steady clock, in nanoseconds. Audio thread only.
class LivePacer {
public:
    /// The longest single wait: the duration of the worker's hop.
    void setMaxWaitSeconds(double seconds) noexcept { maxWaitSeconds = seconds; }

    /// Kit streaming has started or jumped: the next blocks may wait.
    void arm() noexcept;

    /// Once per block. `backlog` is the number of samples that the reader still owes from earlier blocks.
    int waitAllowanceMicros(bool mayWait, int blockSamples, double sampleRate, std::int64_t backlog,
                            std::int64_t nowNs) noexcept;

    /// At the end of every audio block.
    void noteBlockEnd(std::int64_t nowNs) noexcept { blockEndNs = nowNs; }

private:
    /// Seconds of audio that the host has rendered beyond the wall clock; negative when it is not ahead.
    double trackLead(double blockSeconds, std::int64_t nowNs) noexcept;

    double maxWaitSeconds = 0.0;
    int blocksThatMayWait = 0;
    int burstHold = 0;
    std::optional<std::int64_t> lastCallNs;
    std::optional<std::int64_t> blockEndNs;

    bool armed = false;
    bool tracking = false;
    std::int64_t trackingStartNs = 0;
    double audioSeconds = 0.0;
    double audioSecondsBeforeCall = 0.0;

    std::uint64_t trackingStartCount = 0;
    std::uint64_t longWaitCount = 0;
};

} // namespace bt6::kitsense
