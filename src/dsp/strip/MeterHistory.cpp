/*
 * Reduces audio blocks to columns of peak values and keeps recent mono samples, both in rings that
 * other threads can read while one thread writes. Within a block, `beginBlock` lays out the
 * columns, the feeds raise them through `feed`, and `commit` copies the full ones into the ring
 * and carries the partial one over. Readers go by the `written` counts, which are stored after the
 * data they cover.
 */
#include "dsp/strip/MeterHistory.h"

#include "dsp/strip/BlockLevel.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace bt6::dsp {

int meterColumnWidth(double rate, int maxBlockSamples) noexcept
{
    // The 2 stands for the partial columns that a block can touch at its two ends. At 44100 Hz the
    // width starts at 44; a block of 65536 would need 1489 + 2 columns, so it doubles to 88, where
    // 744 + 2 fit.
    int width = std::max(1, static_cast<int>(std::lround(rate / 1000.0)));
    while (maxBlockSamples / width + 2 > ColumnMeter<7>::maxColumnsPerBlock)
        width *= 2;
    return width;
}

// The ring and its count stay as they are, so a reader's column numbers remain valid. The carry
// and the fill are plain members of the writing thread, so this must not overlap with a block.
template <std::size_t N>
void ColumnMeter<N>::prepare(double rate, int maxBlockSamples) noexcept
{
    rateHz = rate > 0.0 ? rate : 44100.0;
    columnWidth = meterColumnWidth(sampleRate(), maxBlockSamples);
    carry = {};
    fill = columnCount = blockSamples = 0;
}

template <std::size_t N>
void ColumnMeter<N>::beginBlock(int samples) noexcept
{
    blockSamples = std::max(samples, 0);
    // With a width of 44, a fill of 40 and 100 samples there are 4 columns, taking 4, 44, 44 and 8
    // samples. An empty block still gets one, which holds the carry until `commit` puts it back.
    columnCount = samples > 0 ? std::min((fill + samples - 1) / samplesPerColumn() + 1, maxColumnsPerBlock) : 1;
    columns[0] = carry;
    std::fill_n(columns.begin() + 1, columnCount - 1, Entry{});
}

// Only the first column is shortened by the fill. As `fill` changes in `commit` alone, all feeds
// of a block split it at the same samples. The last column takes whatever is left, so a block
// longer than `prepare` was told of stays inside the array.
template <std::size_t N>
template <class ValueOf>
void ColumnMeter<N>::feed(std::size_t channel, std::size_t samples, ValueOf valueOf) noexcept
{
    const auto width = static_cast<std::size_t>(samplesPerColumn());
    const auto lastColumn = static_cast<std::size_t>(std::max(columnCount - 1, 0));
    std::size_t room = width - static_cast<std::size_t>(fill);
    for (std::size_t first = 0, column = 0; first < samples; ++column, room = width) {
        const std::size_t count = column == lastColumn ? samples - first : std::min(room, samples - first);
        float& peak = columns[column][channel];
        peak = std::max(peak, valueOf(first, count));
        first += count;
    }
}

template <std::size_t N>
void ColumnMeter<N>::accumulatePeak(std::size_t channel, std::span<const float> left,
                                    std::span<const float> right) noexcept
{
    // Silence raises no column, and idle lanes feed it to every channel.
    if (isSilent(left) && isSilent(right))
        return;
    feed(channel, std::min(left.size(), right.size()), [&](std::size_t first, std::size_t count) {
        return stereoPeak(left.subspan(first, count), right.subspan(first, count));
    });
}

template <std::size_t N>
void ColumnMeter<N>::raiseTo(std::size_t channel, float value) noexcept
{
    feed(channel, static_cast<std::size_t>(blockSamples), [value](std::size_t, std::size_t) { return value; });
}

template <std::size_t N>
void ColumnMeter<N>::traceExcess(std::span<const float> gain, float reference) noexcept
{
    feed(N - 2, gain.size(), [&](std::size_t first, std::size_t count) {
        float highest = reference;
        for (const float value : gain.subspan(first, count))
            highest = std::max(highest, value);
        return highest - reference;
    });
}

template <std::size_t N>
void ColumnMeter<N>::traceShortfall(std::span<const float> gain, float reference) noexcept
{
    feed(N - 1, gain.size(), [&](std::size_t first, std::size_t count) {
        float lowest = reference;
        for (const float value : gain.subspan(first, count))
            lowest = std::min(lowest, value);
        return reference - lowest;
    });
}

template <std::size_t N>
void ColumnMeter<N>::commit() noexcept
{
    const int filled = blockSamples + fill;
    // Continuing the example of 40 + 100 samples at a width of 44, 140 / 44 finishes 3 columns,
    // and the fourth is carried with a fill of 8.
    const auto finished = static_cast<std::size_t>(std::min(columnCount, filled / samplesPerColumn()));
    const std::uint64_t start = written.load(std::memory_order_relaxed);
    for (std::size_t column = 0; column < finished; ++column)
        for (std::size_t channel = 0; channel < N; ++channel)
            history[(start + column) % historyLength][channel].store(columns[column][channel],
                                                                     std::memory_order_relaxed);
    carry = finished < static_cast<std::size_t>(columnCount) ? columns[finished] : Entry{};
    // The release store comes after the values and pairs with the acquire load in `writeCount`, so
    // a reader that sees the new count also sees the columns it covers.
    written.store(start + finished, std::memory_order_release);
    fill = filled % samplesPerColumn();
}

// Each value is loaded on its own, so if the writer overtakes the reader, the channels of one
// entry can come from different columns.
template <std::size_t N>
typename ColumnMeter<N>::Entry ColumnMeter<N>::entry(std::uint64_t column) const noexcept
{
    Entry values{};
    for (std::size_t channel = 0; channel < N; ++channel)
        values[channel] = history[column % historyLength][channel].load(std::memory_order_relaxed);
    return values;
}

// The member templates are defined in this source file, so a meter with another number of channels
// needs its own line here to link.
template class ColumnMeter<1>;
template class ColumnMeter<6>;
template class ColumnMeter<7>;

void ScopeRing::push(std::span<const float> left, std::span<const float> right) noexcept
{
    const std::uint64_t start = written.load(std::memory_order_relaxed);
    const std::size_t samples = std::min(left.size(), right.size());
    const auto midOf = [&](std::size_t i) { return (left[i] + right[i]) * 0.5f; };

    // An idle lane pushes silence every block: when the ring holds nothing else, only the count moves.
    if (zeroRun >= length) {
        // Combining the bit patterns finds any sample other than +0, including -0, which a
        // comparison with 0 would miss. The run also starts at `length`, because a new ring is all
        // zeros.
        std::uint32_t bits = 0;
        for (std::size_t i = 0; i < samples; ++i)
            bits |= std::bit_cast<std::uint32_t>(midOf(i));
        if (bits == 0) {
            written.store(start + samples, std::memory_order_release);
            return;
        }
    }
    for (std::size_t i = 0; i < samples; ++i) {
        const float mid = midOf(i);
        zeroRun = std::bit_cast<std::uint32_t>(mid) == 0 ? zeroRun + 1 : 0;
        ring[(start + i) % length].store(mid, std::memory_order_relaxed);
    }
    written.store(start + samples, std::memory_order_release);
}

// Equal arguments give both meters the same column width, so their columns line up in time when
// they are fed the same blocks.
void MeterHistory::prepare(double rate, int maxBlockSamples) noexcept
{
    first.prepare(rate, maxBlockSamples);
    second.prepare(rate, maxBlockSamples);
}

// The gate envelope is raised to 1 to show an open gate, while the reverb, boost and cut channels
// keep the 0 they start with. Silence skips the peaks but still commits, so the displays keep
// moving. It does not ask `isRead` itself.
void feedIdleAnalysis(MeterHistory& analysis, std::span<const float> left, std::span<const float> right) noexcept
{
    using enum MeterHistory::PreChannel;
    using enum MeterHistory::PostChannel;
    const auto samples = static_cast<int>(left.size());
    analysis.first.beginBlock(samples);
    analysis.second.beginBlock(samples);
    analysis.first.raiseTo(PreGateEnvelope, 1.0f);
    if (!isSilent(left) || !isSilent(right)) {
        for (const auto channel : {PreInput, PreGated, PreShaped, PreEqualised})
            analysis.first.accumulatePeak(channel, left, right);
        for (const auto channel : {PostInput, PostShaped, PostEqualised})
            analysis.second.accumulatePeak(channel, left, right);
    }
    analysis.first.commit();
    analysis.second.commit();
    analysis.scopeA.push(left, right);
    analysis.scopeB.push(left, right);
}

} // namespace bt6::dsp
