#pragma once

#include "dsp/strip/EightBandEq.h"

namespace bt6::ui::mix {

using EqBands = std::array<dsp::EqBand, dsp::eqBandCount>;
inline constexpr int eqBandCount = dsp::eqBandCount;

/// The frequency response of eight bands, worked out from the very filters that the engine would run.
class EqResponse {
public:
    void design(const EqBands&, double sampleRate) noexcept;

    /// False for a band that is off or flat.
    bool isBandActive(int band) const noexcept { return filters.isBandActive(static_cast<std::size_t>(band)); }
    double bandDb(int band, double hz) const noexcept;
    double responseDb(double hz) const noexcept;

private:
    dsp::EightBandEq filters;
    double rate = 44100.0;
};

} // namespace bt6::ui::mix
