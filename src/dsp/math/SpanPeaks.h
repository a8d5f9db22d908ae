#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace bt6::dsp {

/// The largest magnitude in any span of one window, for a search that asks for many. An onset search may judge
/// hundreds of rises in a window that rings, each by the peaks of a few hundred samples about it: once it has asked
/// for more than a few spans, the peak of every run of `runLength` samples is worked out, and a longer span's peak is
/// the largest of the runs that cover it. Maxima combine exactly, so every answer is what `peakAbsIn` gives.
///
/// One thread at a time; nothing allocates. The window must outlive it.
class SpanPeaks {
public:
    static constexpr std::int64_t runLength = 64;
    /// Spans asked for one by one before the runs pay for themselves.
    static constexpr int directQueries = 64;
    /// Longer windows are always scanned span by span.
    static constexpr std::size_t capacity = 4096;

    explicit SpanPeaks(std::span<const float> window) noexcept : samples(window) {}

    SpanPeaks(const SpanPeaks&) = delete;
    SpanPeaks& operator=(const SpanPeaks&) = delete;

    /// `peakAbsIn(window, begin, end)`.
    float in(std::int64_t begin, std::int64_t end) noexcept;

private:
    bool hasRuns() noexcept;
    void findRuns() noexcept;

    std::span<const float> samples;
    int queries = 0;
    bool runsFound = false;
    std::array<float, capacity> runPeaks;
};

} // namespace bt6::dsp
