#pragma once

#include "engine/capture/FeatureColumn.h"
#include "ui/edit/waves/Columns.h"
#include "ui/edit/waves/SampleWindow.h"

#include <array>

namespace bt6::ui::edit {

/// A lane's peaks as the backend hands them out.
struct PeakData {
    std::span<const map::FeatureColumn> blocks;
    std::span<const std::uint16_t> fine; ///< Sixteen for each block; may be short or empty.
    int blockSize = defaultPeakBlockSamples;
    double sampleRate = 44100.0;
};

/// A row of display columns on the timeline.
struct ColumnGrid {
    std::int64_t start = 0;
    double spp = 1.0;
    int count = 0;

    double sampleAt(int column) const noexcept { return static_cast<double>(start) + column * spp; }
    double columnAt(double sample) const noexcept { return (sample - static_cast<double>(start)) / spp; }

    bool operator==(const ColumnGrid&) const = default;
};

struct ColumnEnvelope : ColumnEdges {
    int firstData = 0; ///< The columns that overlap the peak data.
    int endData = 0;
};

/// The waveform of the lane on show, at any zoom, with a record of what changed so that pictures of it can be patched
/// instead of redrawn. Message thread.
class LaneWave {
public:
    /// What a column is reduced from.
    enum class Mode { Blocks, FinePeaks, Samples, Curve };

    /// Closer than this, the waveform is drawn from the sample window.
    static constexpr double sampleZoomSpp = 16.0;

    void setPeaks(const PeakData&);

    /// Keeps what lies before `firstBlock`, where the stored data allow that.
    void updatePeaks(const PeakData&, std::size_t firstBlock);

    /// Where the data first differ from the stored ones; nothing when only a full replacement fits.
    std::optional<std::size_t> firstChangedBlock(const PeakData&) const;

    void setSampleWindow(std::int64_t start, std::vector<float> values);
    const SampleWindow& sampleWindow() const noexcept { return window; }

    std::size_t blockCount() const noexcept { return blockPeak.size(); }
    int blockSize() const noexcept { return samplesPerBlock; }

    /// The samples that the peaks cover.
    std::int64_t coverage() const noexcept { return std::ssize(blockPeak) * samplesPerBlock; }

    /// Moves with every change of the peaks or the window.
    std::uint64_t generation() const noexcept { return currentGeneration; }

    /// The first block that changed after an earlier generation; nothing when everything must be taken as changed.
    std::optional<std::uint64_t> firstBlockChangedSince(std::uint64_t generation) const noexcept;

    /// Whether the samples are known and all zero.
    bool isSilent(double from, double to) const noexcept;

    Mode modeFor(double spp) const noexcept;

    /// One magnitude for each column. Valid until the next call.
    const std::vector<float>& columnPeaks(const ColumnGrid&);

    /// The peaks in pixels, where `amplitude` is full scale. Silence that is known stands one pixel high.
    std::vector<float> columnHeights(const ColumnGrid&, float amplitude);

    /// The heights, smoothed, at the column edges.
    ColumnEnvelope columnEnvelope(const ColumnGrid&, float amplitude);

    DisplayCurve curve;

private:
    static constexpr std::size_t finePerBlock = 16;
    static constexpr std::size_t rememberedChanges = 16;

    bool hasFormatOf(const PeakData&) const noexcept;
    std::size_t firstDifferingBlock(const PeakData&, std::size_t from) const noexcept;
    void replaceFrom(const PeakData&, std::size_t firstBlock);
    void markReplaced() noexcept { resetGeneration = ++currentGeneration; }
    float peakOfColumn(Mode, double from, double to);
    std::pair<int, int> dataColumns(const ColumnGrid&) const noexcept;

    std::vector<float> blockPeak;
    std::vector<float> blockRms;
    std::vector<std::uint16_t> finePeak;
    SampleWindow window;
    int samplesPerBlock = defaultPeakBlockSamples;
    double sampleRate = 44100.0;

    std::uint64_t currentGeneration = 0;
    std::uint64_t resetGeneration = 0;
    std::array<std::uint64_t, rememberedChanges> firstBlockOfChange{}; ///< By generation.

    std::vector<float> columns;
    std::optional<std::pair<ColumnGrid, std::uint64_t>> columnsKey;
};

} // namespace bt6::ui::edit
