#pragma once

#include "dsp/filter/Biquad.h"
#include "dsp/filter/SvfSection.h"
#include "dsp/reverb/ConvolutionReverb.h"
#include "dsp/reverb/ResampledIr.h"

namespace bt6::reverb {

/// Lends a lane the body of another sound: a tone filter that follows the hits' strength, then a short impulse from a
/// morph bank, mixed with the unfiltered signal.
class MorphStage {
public:
    /// With no other thread at work. Keeps the settings and the bank. `phase` is the convolver's.
    void prepare(double rate, int phase);

    /// @name Not the audio thread. One loading thread at a time, while audio runs
    /// @{

    /// Null leaves the stage without an impulse.
    void setBank(std::shared_ptr<const ResampledMorphBank> newBank) noexcept;
    /// Counted from 0 and taken modulo 8: each item of the bank comes with two filter characters.
    void setVariation(int index) noexcept;
    /// @}

    /// @name Audio thread.
    /// @{

    /// Switching on starts from silence; both directions fade over 15 ms.
    void setOn(bool switchedOn) noexcept;
    /// Both 0..1. Hue 1 is flat and hue 0 lifts the highs by 9 dB. Cheap when nothing changed.
    void setTone(float newHue, float newMix) noexcept;
    /// Opens the low-pass for a hit of this strength, 0..1.
    void trackVelocity(float velocity) noexcept;
    void reset() noexcept;
    /// In place; the signal stays untouched once the stage is off and has faded out, and then it returns true.
    bool process(std::span<float> left, std::span<float> right) noexcept;
    bool isOn() const noexcept { return on; }
    /// @}

private:
    struct ChannelFilter {
        dsp::Tdf2Biquad tone;
        dsp::SvfSection low1;
        dsp::SvfSection low2;
    };

    void selectItem(bool force) noexcept;
    void designToneFilter() noexcept;
    void resetFilters() noexcept;
    void filter(std::span<const float> left, std::span<const float> right) noexcept;

    double sampleRate = 44100.0;
    ConvolutionReverb convolver;
    std::atomic<int> variation = 0;

    std::shared_ptr<const ResampledMorphBank> bank;
    int currentItem = -1;

    bool on = false;
    float hue = 0.35f;
    float mix = 0.42f;
    float drive = 0.707f;
    dsp::SvfCoeffs low1Coeffs{0.1f, 1.0f};
    dsp::SvfCoeffs low2Coeffs{0.1f, 1.0f};
    std::array<ChannelFilter, 2> filters;
    std::array<std::vector<float>, 2> filtered;
};

} // namespace bt6::reverb
