#pragma once

#include "core/RangeSet.h"

#include <optional>
#include <vector>

namespace bt6::ui::edit {

/// The track's samples around a close zoom. NaN marks a sample that is not known; whatever touches one, or reaches
/// outside the window, has no answer.
class SampleWindow {
public:
    SampleWindow() = default;
    SampleWindow(std::int64_t firstSample, std::vector<float> samples);

    core::Range range() const noexcept { return {start, start + std::ssize(values)}; }

    std::optional<float> sampleAt(std::int64_t position) const noexcept;

    /// The largest magnitude of the samples from `from` to `to`.
    std::optional<float> samplePeak(double from, double to) const noexcept;

    /// The same for the band-limited curve through the samples, which is worked out on first use.
    std::optional<float> curvePeak(double from, double to);

private:
    std::int64_t start = 0;
    std::vector<float> values;
    std::vector<float> upsampled;
};

} // namespace bt6::ui::edit
