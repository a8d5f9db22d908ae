#pragma once

#include "core/Lane.h"
#include "engine/capture/FeatureColumn.h"
#include "map/hits/Timeline.h"

#include <span>
#include <vector>

namespace bt6::map {

using ColumnView = std::span<const FeatureColumn>;

inline constexpr std::size_t bandsPerColumn = std::tuple_size_v<FinePeaks>;

/// The columns that `frames` touches. An unknown end stays unknown.
Range columnsOf(Range frames, std::int64_t factor) noexcept;

/// The overview of one map's six lanes. Column c stands for the frames from c * `columnFrames(factor)` on, and the
/// tracks grow, with zeros, to the highest column written. Lanes that do not exist are ignored.
struct FeatureTrackSet {
    core::PerLane<std::vector<FeatureColumn>> columns;
    core::PerLane<std::vector<std::uint16_t>> bands; ///< `bandsPerColumn` fine peaks for each column
    core::PerLane<RangeSet> excluded;                ///< columns that are final, which playback must not write again

    void storeColumn(int lane, std::int64_t column, const FeatureColumn& value);
    void storeBands(int lane, std::int64_t column, const FinePeaks& peaks);

    /// Notes a drum model's candidate: only the `candidate...` fields of `mark` are taken.
    void storeCandidate(int lane, std::int64_t column, const FeatureColumn& mark);

    void addExcluded(int lane, Range columnRange);
    void subtractExcluded(int lane, const RangeSet& columnRanges);
    bool isExcluded(int lane, std::int64_t column) const noexcept;

    void clearAll() { *this = {}; }
    void swapLanes(int a, int b) noexcept;

    ColumnView columnView(int lane) const noexcept;
    core::PerLane<ColumnView> columnViews() const noexcept;

    bool operator==(const FeatureTrackSet&) const = default;
};

/// One lane's track on its own, as it is saved and restored.
struct FeatureTrackRecord {
    MapKind set = MapKind::Track;
    std::uint8_t lane = 0;
    std::vector<FeatureColumn> columns;
    std::vector<std::uint16_t> bands;
};

/// The entry of a track, which is first made long enough to have it.
inline FeatureColumn& growTo(std::vector<FeatureColumn>& columns, std::int64_t column)
{
    if (column >= std::ssize(columns))
        columns.resize(static_cast<std::size_t>(column) + 1);
    return columns[static_cast<std::size_t>(column)];
}

inline std::span<std::uint16_t> growTo(std::vector<std::uint16_t>& bands, std::int64_t column)
{
    const auto first = static_cast<std::size_t>(column) * bandsPerColumn;
    if (first + bandsPerColumn > bands.size())
        bands.resize(first + bandsPerColumn);
    return std::span(bands).subspan(first, bandsPerColumn);
}

} // namespace bt6::map
