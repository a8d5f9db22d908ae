#pragma once

#include "dsp/detect/RingPredictor.h"
#include "dsp/math/Rounding.h"
#include "dsp/resample/Decimator.h"

#include <array>
#include <span>

namespace bt6::dsp {

/// How well the ring before a candidate's onset foretells itself, and how far the sound about the onset departs from
/// what it foretells: a stroke's attack is what a ring of tone cannot foretell.
///
/// The ring is fitted over the 20 ms that end 8 ms before the onset, which may lie a little after the stroke's first
/// rise. The RMS of its prediction error over the error's loudest 2 ms, from 8 ms before the onset to 10 ms after it,
/// is read against that of the ring's last 5 ms.
///
/// One thread at a time; nothing allocates. The error is kept for every analysis rate up to 96 kHz, that of the
/// highest input rate, 768 kHz, decimated by 8.
class RingForecast {
public:
    /// Stands for a ratio that is not known.
    static constexpr float unknown = -1.0f;

    struct Measure {
        float ringForetold = unknown; ///< the ring's RMS over that of its prediction error
        float unforetold = unknown;   ///< the error's loudest 2 ms about the onset over the ring's last 5 ms
    };

    void prepare(float analysisRate) noexcept;

    /// `onset` indexes `samples`, which hold the ring before it. Both ratios are unknown where too little lies before
    /// the onset, or the ring is silent.
    Measure measure(std::span<const float> samples, int onset) noexcept;

private:
    static constexpr double fitSeconds = 0.02;
    static constexpr double fitLeadSeconds = 0.008;
    static constexpr double ringErrorSeconds = 0.005;
    static constexpr double strokeErrorSeconds = 0.002;
    static constexpr double strokeErrorStepSeconds = 0.0005;
    static constexpr double strokeErrorReachSeconds = 0.01;
    static constexpr float highestAnalysisRate = 768000.0f / static_cast<float>(analysisDecimation(768000.0f));
    static constexpr int errorCapacity = roundHalfUp(ringErrorSeconds * highestAnalysisRate) +
                                         roundHalfUp(fitLeadSeconds * highestAnalysisRate) +
                                         roundHalfUp(strokeErrorReachSeconds * highestAnalysisRate);

    RingPredictor predictor;
    std::array<float, errorCapacity> error{};
    int fitSpan = 0;
    int fitLead = 0; ///< how far before the onset the fitted ring ends
    int ringErrorSpan = 0;
    int strokeErrorSpan = 0;
    int strokeErrorStep = 0;
    int strokeErrorReach = 0; ///< how far after the onset the stroke's error is looked for
};

} // namespace bt6::dsp
