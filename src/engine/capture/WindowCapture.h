#pragma once

#include "engine/SignalRing.h"
#include "engine/capture/CaptureConfig.h"
#include "engine/capture/CaptureRings.h"

namespace bt6::engine {

/// Hands over the analysis windows of one lane's hits, and the longer snippets once their end has been heard.
/// Audio thread. `prepare` is not.
class WindowCapture {
public:
    static int snippetLength(const CaptureConfig& config) noexcept;

    WindowCapture(CaptureRings& out, std::uint8_t laneIndex) noexcept : rings(out), lane(laneIndex) {}

    void prepare(const CaptureConfig& config);
    void clear() noexcept;

    /// The segment's analysis signal, whose first sample lies at `position`. Comes before the segment's hits.
    /// `samplesSilent`: the samples are known to be +0 throughout.
    void feed(std::span<const float> samples, std::int64_t position, bool inRangeMode,
              bool samplesSilent = false) noexcept;

    /// False when the ring was full.
    bool captureWindow(std::int64_t position, std::span<const float> window, bool incomplete) noexcept;
    void captureSnippet(std::int64_t position, std::span<const float> window) noexcept;
    /// Captures both for the targets that the last `feed` has passed.
    void captureTargets(const CaptureTargets& targets) noexcept;

    void publishSnippets() noexcept;

    /// Whether the signal up to `position` has been heard.
    bool hasReached(std::int64_t position) const noexcept { return indexOf(position) < signal.end(); }
    /// False, and nothing read, unless all of the window that ends at `position` has been heard.
    bool readWindow(std::int64_t position, HitWindow& window) const noexcept;

private:
    struct PendingSnippet {
        std::int64_t position = 0;
        HitWindow window{};
    };

    std::int64_t indexOf(std::int64_t position) const noexcept;

    CaptureRings& rings;
    std::uint8_t lane;
    int decimation = 1;
    int samplesAfterWindow = 0;
    SignalRing signal;
    std::int64_t newSince = 0;
    bool rangeMode = false;
    core::FixedList<PendingSnippet, 2> snippets;
};

} // namespace bt6::engine
