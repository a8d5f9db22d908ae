#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>

namespace bt6::dsp {

/// Reduces blocks to columns of about a millisecond, one peak for each of N channels, and keeps the latest in a ring.
///
/// One thread writes: `beginBlock`, any feeds over that block, `commit`. Any thread may read the ring; a reader
/// that falls a whole ring behind gets newer values, never torn ones.
template <std::size_t N>
class ColumnMeter {
public:
    static constexpr int maxColumnsPerBlock = 1024;
    static constexpr std::size_t historyLength = 4096;
    using Entry = std::array<float, N>;

    /// Chooses a column width at which the largest block fits, and drops the unfinished column.
    void prepare(double rate, int maxBlockSamples) noexcept;

    void beginBlock(int samples) noexcept;
    /// Raises a channel's columns to the block's magnitudes.
    void accumulatePeak(std::size_t channel, std::span<const float> left, std::span<const float> right) noexcept;
    /// Raises every column of the block to at least `value`.
    void raiseTo(std::size_t channel, float value) noexcept;
    /// Records in the last channel but one how far a gain rises above `reference`.
    void traceExcess(std::span<const float> gain, float reference) noexcept;
    /// Records in the last channel how far a gain falls below `reference`.
    void traceShortfall(std::span<const float> gain, float reference) noexcept;
    /// Publishes the finished columns and carries the unfinished one into the next block.
    void commit() noexcept;

    /// The number of columns ever finished.
    std::uint64_t writeCount() const noexcept { return written.load(std::memory_order_acquire); }
    /// One of the last `historyLength` columns, counted as `writeCount` counts.
    Entry entry(std::uint64_t column) const noexcept;
    double sampleRate() const noexcept { return rateHz.load(std::memory_order_relaxed); }
    int samplesPerColumn() const noexcept { return columnWidth.load(std::memory_order_relaxed); }

private:
    /// Raises each column to `valueOf(first, count)` of the samples that fall into it.
    template <class ValueOf>
    void feed(std::size_t channel, std::size_t samples, ValueOf valueOf) noexcept;

    /// By column, so that a block's columns lie together.
    std::array<Entry, maxColumnsPerBlock> columns{};
    Entry carry{};
    int fill = 0;
    int columnCount = 0;
    int blockSamples = 0;

    std::array<std::array<std::atomic<float>, N>, historyLength> history{};
    std::atomic<std::uint64_t> written = 0;
    std::atomic<double> rateHz = 44100.0;
    std::atomic<int> columnWidth = 44;
};

/// About a millisecond, doubled until a block of `maxBlockSamples` fits a meter's columns.
int meterColumnWidth(double rate, int maxBlockSamples) noexcept;

/// The latest mono samples of a signal, for a scope or a spectrum. One thread writes, any may read.
class ScopeRing {
public:
    static constexpr std::size_t length = 16384;

    void push(std::span<const float> left, std::span<const float> right) noexcept;

    /// The number of samples ever pushed.
    std::uint64_t writeCount() const noexcept { return written.load(std::memory_order_acquire); }
    /// One of the last `length` samples, counted as `writeCount` counts.
    float sample(std::uint64_t index) const noexcept { return ring[index % length].load(std::memory_order_relaxed); }

private:
    std::array<std::atomic<float>, length> ring{};
    std::atomic<std::uint64_t> written = 0;
    /// How many of the latest samples are +0: once it reaches `length`, silence need not be stored again.
    std::size_t zeroRun = length;
};

/// What a lane leaves behind for the mix console's displays. Large: keep it off the stack.
struct MeterHistory {
    /// The channels of `first`, the detection side.
    enum PreChannel : std::size_t { PreInput, PreGated, PreShaped, PreGateEnvelope, PreEqualised, PreBoost, PreCut };
    /// The channels of `second`, the playback side.
    enum PostChannel : std::size_t { PostInput, PostShaped, PostReverb, PostEqualised, PostBoost, PostCut };

    void prepare(double rate, int maxBlockSamples) noexcept;

    /// Any thread. Nothing feeds the history while no display reads it, so a lane nobody watches pays nothing
    /// for it; a reader attaches before it reads and detaches when it stops.
    void attachReader() noexcept { readers.fetch_add(1, std::memory_order_relaxed); }
    void detachReader() noexcept { readers.fetch_sub(1, std::memory_order_relaxed); }
    /// Audio thread.
    bool isRead() const noexcept { return readers.load(std::memory_order_relaxed) > 0; }

    ColumnMeter<7> first;
    ColumnMeter<6> second;
    /// After the pre-trigger EQ.
    ScopeRing scopeA;
    /// After the post EQ.
    ScopeRing scopeB;

private:
    std::atomic<int> readers{0};
};

/// Records a block that the lane did not process as if it had passed an open, neutral strip.
void feedIdleAnalysis(MeterHistory& analysis, std::span<const float> left, std::span<const float> right) noexcept;

} // namespace bt6::dsp
