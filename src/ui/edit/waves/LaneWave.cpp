/*
 * Stores a lane's block peaks, finer peaks and a window of samples, and reduces whichever suits
 * the zoom to one magnitude per column. Each stored change raises the generation, which keys the
 * cache in columnPeaks that columnHeights and columnEnvelope build on. A partial update also
 * records its first block in a ring, from which firstBlockChangedSince tells how much of a picture
 * can be kept. A full replacement or a new sample window moves resetGeneration instead, which
 * voids older pictures.
 */
#include "ui/edit/waves/LaneWave.h"

#include <bit>
#include <cmath>

namespace bt6::ui::edit {
namespace {

constexpr double curveZoomSpp = 2.0;
constexpr double fineZoomSpp = 512.0;

int blockSizeOf(const PeakData& data) noexcept
{
    return data.blockSize >= 1 ? data.blockSize : PeakData().blockSize;
}

double sampleRateOf(const PeakData& data) noexcept
{
    return data.sampleRate > 0.0 ? data.sampleRate : PeakData().sampleRate;
}

// Compares bits so that an unchanged NaN does not count as a difference; 0.0 and -0.0 do.
bool sameBits(float a, float b) noexcept
{
    return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

template <typename T>
bool allZero(const std::vector<T>& values, std::size_t first, std::size_t end) noexcept
{
    for (auto i = first; i < std::min(end, values.size()); ++i)
        if (values[i] != T{0})
            return false;
    return true;
}

} // namespace

void LaneWave::setPeaks(const PeakData& data)
{
    samplesPerBlock = blockSizeOf(data);
    sampleRate = sampleRateOf(data);
    replaceFrom(data, 0);
    markReplaced();
}

void LaneWave::updatePeaks(const PeakData& data, std::size_t firstBlock)
{
    // A first block past the end of either side would leave a gap, and blocks of another size or
    // rate cannot be kept, so both cases replace everything.
    if (firstBlock > std::min(blockCount(), data.blocks.size()) || !hasFormatOf(data))
        return setPeaks(data);

    // Equal data return without a new generation, so cached columns and pictures stay valid.
    if (data.blocks.size() == blockCount() && firstDifferingBlock(data, firstBlock) == blockCount()) {
        const auto firstFine = std::min(firstBlock * finePerBlock, finePeak.size());
        if (data.fine.size() == finePeak.size() &&
            std::ranges::equal(data.fine.subspan(firstFine), std::span(finePeak).subspan(firstFine)))
            return;
    }
    replaceFrom(data, firstBlock);
    firstBlockOfChange[++currentGeneration % rememberedChanges] = firstBlock;
}

std::optional<std::size_t> LaneWave::firstChangedBlock(const PeakData& data) const
{
    if (!hasFormatOf(data) || data.blocks.size() < blockCount() || data.fine.empty() != finePeak.empty())
        return std::nullopt;

    const auto equalBlocks = firstDifferingBlock(data, 0);
    const auto compared = data.fine.first(std::min({equalBlocks * finePerBlock, finePeak.size(), data.fine.size()}));
    const auto equalFine = static_cast<std::size_t>(std::ranges::mismatch(compared, finePeak).in1 - compared.begin());
    const bool fineDiffers = equalFine < compared.size() || data.fine.size() != finePeak.size();
    // With 10 equal blocks and a first fine difference at entry 37, the answer is block 37 / 16 =
    // 2. When no stored value differs it is blockCount(), where appended blocks would start.
    return fineDiffers ? std::min(equalBlocks, equalFine / finePerBlock) : equalBlocks;
}

void LaneWave::setSampleWindow(std::int64_t start, std::vector<float> values)
{
    window = SampleWindow(start, std::move(values));
    markReplaced();
}

std::optional<std::uint64_t> LaneWave::firstBlockChangedSince(std::uint64_t generation) const noexcept
{
    // The ring holds the last 16 changes, and a generation before the latest reset has no partial
    // answer.
    if (generation > currentGeneration || generation < resetGeneration ||
        currentGeneration - generation > rememberedChanges)
        return std::nullopt;

    std::uint64_t first = blockCount();
    while (++generation <= currentGeneration)
        first = std::min(first, firstBlockOfChange[generation % rememberedChanges]);
    return first;
}

bool LaneWave::isSilent(double from, double to) const noexcept
{
    // The negated test also turns away NaN, and passing it means there is at least one block for
    // the division below.
    if (!(from >= 0.0 && from < to && to <= static_cast<double>(coverage())))
        return false;
    const auto first = static_cast<std::size_t>(from / samplesPerBlock);
    const auto end = static_cast<std::size_t>(std::ceil(to / samplesPerBlock));
    const auto fineStep = finePeak.size() / blockCount();
    return allZero(blockPeak, first, end) && allZero(blockRms, first, end) &&
           allZero(finePeak, first * fineStep, end * fineStep);
}

LaneWave::Mode LaneWave::modeFor(double spp) const noexcept
{
    if (spp < sampleZoomSpp)
        return spp < curveZoomSpp ? Mode::Curve : Mode::Samples;
    return spp < fineZoomSpp && !finePeak.empty() ? Mode::FinePeaks : Mode::Blocks;
}

const std::vector<float>& LaneWave::columnPeaks(const ColumnGrid& asked)
{
    // The key holds no curve because these are raw levels; columnHeights applies the curve to its
    // own copy.
    if (columnsKey == std::pair(asked, currentGeneration))
        return columns;
    columnsKey = {asked, currentGeneration};

    const ColumnGrid grid{asked.start, asked.spp > 0.0 ? asked.spp : 1.0, asked.count};
    const auto mode = modeFor(grid.spp);
    columns.clear();
    for (int column = 0; column < grid.count; ++column)
        columns.push_back(peakOfColumn(mode, grid.sampleAt(column), grid.sampleAt(column) + grid.spp));
    return columns;
}

std::vector<float> LaneWave::columnHeights(const ColumnGrid& grid, float amplitude)
{
    auto heights = columnPeaks(grid);
    const auto [firstData, endData] = dataColumns(grid);
    for (int column = 0; auto& height : heights) {
        // A column outside the data without a level stays 0. smoothPeakHold leaves zeros empty, so
        // a release does not run on past the end of the data.
        height = std::max(amplitude * curve.shareOf(height), column >= firstData && column < endData ? 1.0f : 0.0f);
        ++column;
    }
    return heights;
}

ColumnEnvelope LaneWave::columnEnvelope(const ColumnGrid& grid, float amplitude)
{
    const auto [firstData, endData] = dataColumns(grid);
    const auto smoothed = smoothPeakHold(columnHeights(grid, amplitude), smoothingStride(grid.spp), grid.spp);
    return {ColumnEdges::of(smoothed), firstData, endData};
}

bool LaneWave::hasFormatOf(const PeakData& data) const noexcept
{
    return blockSizeOf(data) == samplesPerBlock && sampleRateOf(data) == sampleRate;
}

std::size_t LaneWave::firstDifferingBlock(const PeakData& data, std::size_t block) const noexcept
{
    // Reads `data` up to blockCount(), so callers first make sure that it has at least as many
    // blocks.
    while (block < blockCount() && sameBits(data.blocks[block].level, blockPeak[block]) &&
           sameBits(data.blocks[block].rms, blockRms[block]))
        ++block;
    return block;
}

void LaneWave::replaceFrom(const PeakData& data, std::size_t firstBlock)
{
    // `firstBlock` must not exceed the stored or the new block count; updatePeaks checks this and
    // setPeaks passes 0.
    blockPeak.resize(firstBlock);
    blockRms.resize(firstBlock);
    for (const auto& block : data.blocks.subspan(firstBlock)) {
        blockPeak.push_back(block.level);
        blockRms.push_back(block.rms);
    }
    // Cuts the fine peaks back to a length that both sides have, then appends from that same
    // index, so a block with missing entries is completed.
    finePeak.resize(std::min({finePeak.size(), firstBlock * finePerBlock, data.fine.size()}));
    finePeak.insert(finePeak.end(), data.fine.begin() + std::ssize(finePeak), data.fine.end());
}

float LaneWave::peakOfColumn(Mode mode, double from, double to)
{
    if (to <= 0.0)
        return 0.0f;
    // Where the window has no answer, the column falls back to the fine peaks, or to the blocks if
    // there are none.
    if (mode == Mode::Curve || mode == Mode::Samples)
        if (const auto peak = mode == Mode::Curve ? window.curvePeak(from, to) : window.samplePeak(from, to))
            return *peak;
    if (mode == Mode::Blocks || finePeak.empty())
        return peakUnder(blockPeak, from, to, samplesPerBlock);

    const auto [first, end] =
        entriesUnder(from, to, static_cast<double>(samplesPerBlock) / finePerBlock, finePeak.size());
    return first < end
               ? static_cast<float>(std::ranges::max(std::span(finePeak).subspan(first, end - first))) / 65535.0f
               : 0.0f;
}

std::pair<int, int> LaneWave::dataColumns(const ColumnGrid& grid) const noexcept
{
    // Drops columns that end by sample 0 or start at or after the end of the coverage. With start
    // -512, spp 256, ten columns and 1024 samples covered, the result is 2 to 6, end excluded.
    int first = 0, end = std::max(grid.count, 0);
    while (first < end && grid.sampleAt(first + 1) <= 0.0)
        ++first;
    while (end > first && grid.sampleAt(end - 1) >= static_cast<double>(coverage()))
        --end;
    return {first, end};
}

} // namespace bt6::ui::edit
