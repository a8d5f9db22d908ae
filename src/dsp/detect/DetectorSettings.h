#pragma once

#include "dsp/detect/OnsetSearch.h"
#include "dsp/resample/Decimator.h"

namespace bt6::detect {

enum class MatchMode : int {
    Alignment,          ///< cross-correlate the reference from the hit's onset
    PolarityCorrelation ///< try the reference's peak on the hit's peaks, upright and inverted
};

/// Everything that a learned detector depends on besides its samples.
struct DetectorSettings {
    float sampleRate = 44100.0f;
    MatchMode matchMode = MatchMode::Alignment;
    float searchScale = 1.1f;       ///< correlation: how much shorter than the reference's a hit's attack may be
    bool useStoredAttack = false;   ///< take a reference's attack from the hit aligner instead of the attack search
    bool forceFallback = false;     ///< count every match as failed
    bool scaleOnsetWindows = false; ///< the `scaled` of `dsp::findOnsetPeak`
    bool strictAlign = false;       ///< look further for a better correlation peak
    bool analysisRateOn = false;    ///< the onset search follows the analysis rate instead of assuming 44.1 hz
    bool downsample = false;        ///< decimate inputs above 50 hz

    int decimationFactor() const noexcept { return downsample ? dsp::analysisDecimation(sampleRate) : 1; }

    float analysisRate() const noexcept
    {
        return analysisRateOn ? sampleRate / static_cast<float>(decimationFactor()) : dsp::referenceRate;
    }

    bool operator==(const DetectorSettings&) const = default;
};

} // namespace bt6::detect
