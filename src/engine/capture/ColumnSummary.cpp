/*
 * Folds a lane's stereo input into a mono peak for each slice of a column and an energy sum for
 * the whole. A frame from another column, or a call to `finishColumn`, pushes them as one
 * range-mode mark and starts afresh.
 */
#include "engine/capture/ColumnSummary.h"

#include <cmath>

namespace bt6::engine {

void ColumnSummary::feed(ConstStereoSpan input, std::int64_t position, int framesPerColumn) noexcept
{
    columnFrames = framesPerColumn;
    const int sliceFrames = columnFrames / static_cast<int>(peaks.size());
    for (int done = 0; done < input.frames();) {
        const auto now = position + done;
        if (now / columnFrames != column) {
            finishColumn();
            column = now / columnFrames;
        }
        const auto inColumn = static_cast<int>(now % columnFrames);
        // Stops at the slice's edge, so that one peak serves the whole piece: with 512-frame
        // columns, hence 32-frame slices, input entering at frame 40 gives at most 24 frames to
        // peak 1.
        const auto slice = input.slice(done, std::min(input.frames() - done, sliceFrames - inColumn % sliceFrames));
        float& peak = peaks[static_cast<std::size_t>(inColumn / sliceFrames)];
        for (std::size_t i = 0; i < slice.size(); ++i) {
            const float magnitude = std::min(std::abs((slice.left[i] + slice.right[i]) * 0.5f), 1.0f);
            peak = std::max(peak, magnitude);
            energy += magnitude * magnitude;
        }
        done += slice.frames();
    }
}

void ColumnSummary::finishColumn() noexcept
{
    // At -1 no column is open, so a repeated call pushes nothing.
    if (column >= 0)
        rings.pushMark(
            {.column = column,
             .frame = {.level = std::ranges::max(peaks), .rms = std::sqrt(energy / static_cast<float>(columnFrames))},
             .finePeaks = map::quantizeBands(peaks),
             .lane = lane,
             .rangeMode = true});
    column = -1;
    energy = 0.0f;
    peaks = {};
}

} // namespace bt6::engine
