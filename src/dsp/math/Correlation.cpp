/*
 * Takes two passes over the same strided indices, first for the means, then for the deviations
 * from them.
 */
#include "dsp/math/Correlation.h"

#include <algorithm>
#include <cmath>

namespace bt6::dsp {

double pearson(std::span<const float> a, std::span<const float> b, std::size_t stride, double leastSpread) noexcept
{
    const std::size_t length = std::min(a.size(), b.size());
    // At most index 0 would be visited, and a single pair has no spread.
    if (length <= stride)
        return 0.0;

    double meanA = 0.0;
    double meanB = 0.0;
    for (std::size_t i = 0; i < length; i += stride) {
        meanA += a[i];
        meanB += b[i];
    }
    // Rounded up, as index 0 counts: 10 values at stride 4 visit 0, 4 and 8, and 13 / 4 gives 3.
    const auto count = static_cast<double>((length + stride - 1) / stride);
    meanA /= count;
    meanB /= count;

    double spreadA = 0.0;
    double spreadB = 0.0;
    double shared = 0.0;
    for (std::size_t i = 0; i < length; i += stride) {
        const double deviationA = a[i] - meanA;
        const double deviationB = b[i] - meanB;
        spreadA += deviationA * deviationA;
        spreadB += deviationB * deviationB;
        shared += deviationA * deviationB;
    }
    // Negated as a whole so that a NaN spread, which fails every comparison, also returns 0.
    if (!(spreadA > leastSpread && spreadB > leastSpread && std::isfinite(shared)))
        return 0.0;
    // Rounding can carry the quotient just past 1.
    return std::clamp(shared / std::sqrt(spreadA * spreadB), -1.0, 1.0);
}

} // namespace bt6::dsp
