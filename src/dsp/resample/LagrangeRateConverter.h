#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace bt6::dsp {

/// The weights of the inputs at -2..2 for a position `x` (0..1) after input 0.
using LagrangeWeights = std::array<double, 5>;
LagrangeWeights lagrangeWeights(double x) noexcept;

/// Converts one channel between two integer rates by five-point Lagrange interpolation: cheap enough to view whole
/// tracks at the analysis rate. Positions are exact fractions, so long streams do not drift.
///
/// The converter keeps no input. The caller holds a window of it and moves that on as `process` allows.
class LagrangeRateConverter {
public:
    /// Starts a stream. Rates below 1 count as 1.
    void configure(int sourceRate, int targetRate);

    /// Continues the stream at another output. Returns the input index at which the window must then start.
    std::int64_t seek(std::int64_t outputIndex) noexcept;

    /// Fills `output`; input past the window counts as silence. Returns how many samples the caller drops from the
    /// front of the window before the next call. Does not allocate.
    int process(std::span<const float> window, std::span<float> output) noexcept;

private:
    std::int64_t firstInputNeeded() const noexcept;

    std::int64_t step = 1;
    std::int64_t phases = 1;
    std::vector<LagrangeWeights> weights;
    std::int64_t produced = 0;
    std::int64_t released = 0;
};

} // namespace bt6::dsp
