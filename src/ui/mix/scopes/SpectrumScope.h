#pragma once

#include "dsp/math/Fft.h"
#include "ui/mix/scopes/ScopeRing.h"

#include <optional>

namespace bt6::ui::mix {

/// The logarithmic frequency axis: 20 Hz is 0 and 20 kHz is 1. Both directions stop at the ends.
double freqToUnit(double hz) noexcept;
double unitToFreq(double unit) noexcept;

/// The spectrum of a signal's latest samples. It rises at once and falls slowly; a full-scale sine reads 0 dB.
class SpectrumScope {
public:
    static constexpr float floorDb = -140.0f;

    SpectrumScope();

    void push(std::span<const float> block) noexcept;
    void reset() noexcept;

    /// Does nothing when the last call had the same key, so that several views may share the scope.
    void analyse(int key) noexcept;
    /// Grows whenever the spectrum changes.
    std::uint64_t revision() const noexcept { return changes; }

    /// Levels in dB along the frequency axis, tilted about 1 kHz so that music looks level.
    Columns spectrumColumns(int widthPixels) const;

    double sampleRate = 44100.0;

private:
    static constexpr unsigned fftOrder = 12;
    static constexpr std::size_t fftSize = 1u << fftOrder;
    static constexpr int binCount = fftSize / 2;

    float interpolatedLevel(double hz) const noexcept;
    float peakLevel(int firstBin, int lastBin) const noexcept;
    double binWidthHz() const noexcept { return sampleRate / fftSize; }

    dsp::Fft fft{fftOrder};
    std::array<float, fftSize> samples{}, window{};
    std::array<float, binCount> spectrumDb{};
    std::uint64_t written = 0;
    std::uint64_t changes = 0;
    std::optional<int> lastKey;
};

} // namespace bt6::ui::mix
