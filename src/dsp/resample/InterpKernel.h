#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace bt6::dsp {

/// Windowed-sinc coefficients for reading between samples.
///
/// Row p serves a position p / 512 after sample n, and its tap t weights sample n - half + 1 + t.
struct InterpKernelTable {
    static constexpr int phaseCount = 512;

    /// When a row is brought to unity gain: before its coefficients are stored as floats, or after, by the sum of the
    /// stored values.
    enum class Normalisation { BeforeRounding, AfterRounding };

    explicit InterpKernelTable(int tapCount, Normalisation normalisation = Normalisation::BeforeRounding);

    /// `phase` is 0..phaseCount inclusive.
    std::span<const float> row(int phase) const noexcept { return std::span(coefficients).subspan(phase * taps, taps); }

    int taps;
    int half;
    std::vector<float> coefficients;
};

/// The voices' table: 64 taps when `wide`, else 32. The first call builds it, so make that one while preparing.
const InterpKernelTable& interpKernel(bool wide);

/// The 16-tap table of `interpolateAt`.
extern const InterpKernelTable kInterpKernel;

/// The band-limited value at a fractional position, which is limited to the samples. The edge samples repeat outside.
float interpolateAt(std::span<const float> samples, double position) noexcept;

} // namespace bt6::dsp
