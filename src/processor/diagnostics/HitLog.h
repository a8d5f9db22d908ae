#pragma once

#include "processor/ProcessorContext.h"

namespace bt6::diag {

/// Logs every voice that starts, with the factors of its gain, and how long a new sample set took to be heard.
class HitLog {
public:
    explicit HitLog(ProcessorContext& shared) : context(shared) {}

    /// Under the state lock. The lane's next hit will be logged against these two times.
    void awaitFirstHit(int lane, double requestedAtMs, double installedAtMs) noexcept;

    /// Audio thread. After each block.
    void collect(std::span<const engine::HitReport> hits) noexcept;

    /// Under the state lock.
    void trace();

private:
    struct HitLogRecord {
        int lane = 0;
        int slot = 0;
        float inputPeak = 0.0f;
        engine::VoiceStart voice;
    };

    struct FirstHit {
        static constexpr double awaited = -1.0, traced = 0.0;

        std::atomic<double> atMs{traced};
        double requestedAtMs = 0.0;
        double installedAtMs = 0.0;
    };

    ProcessorContext& context;
    core::SpscRing<HitLogRecord, 512> records;
    std::atomic<std::size_t> lost{0};
    core::PerLane<FirstHit> firstHits;
};

} // namespace bt6::diag
