#pragma once

#include "params/lane/LaneSynthState.h"

#include <optional>

// What the synth editor's plots draw, and how a point on a plot becomes knob values. Any thread.
namespace bt6::ui::synthed::logic {

/// The plot inside a well of width w and height h: (7, 5, width, height) with a label strip of 12 below.
struct PlotArea {
    static constexpr double left = 7.0, top = 5.0, labelStrip = 12.0;

    double width = 0.0, height = 0.0;

    double bottom() const noexcept { return top + height; }
    /// A drag cannot be mapped on a plot without area.
    bool isEmpty() const noexcept { return width <= 0.0 || height <= 0.0; }
};

PlotArea plotArea(double w, double h);

/// The pitch offset in semitones about FREQ, `ms` after the hit.
double pitchOffsetAt(const state::LaneSynthState&, double ms);

/// The noise leg's filter; a0 is 1.
struct NoiseLegBiquad {
    float b0 = 0, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
};

/// The noise frequency as the engine limits it: 20 Hz to 0.45 of the rate.
double limitedHz(double hz, double sampleRate);

NoiseLegBiquad noiseLegCoefficients(const state::LaneSynthState&, double sampleRate);

/// The biquad's level at a frequency, in dB, floored by 1e-12 before the logarithm.
double biquadDb(const NoiseLegBiquad&, double hz, double sampleRate);

/// The main filter pair's response at `hz`; a cutoff override of 0 or below means the record's.
double mainFilterDb(const state::LaneSynthState&, double hz, double sampleRate, double cutoffOverrideHz);

/// 0..1: where the value lies between the bounds on a logarithmic axis.
double logPosition(double value, double low, double high);

/// The amplitude envelope, 0..1: a linear attack, then e^-3 at ATTACK + DECAY.
double ampEnvelopeAt(const state::LaneSynthState&, double ms);

/// The same law with its own decay, for the noise leg.
double envelopeAt(double attackMs, double decayMs, double ms);

/// What the velocity routings do at one hit level.
struct VelocityLaw {
    double level = 1.0;         ///< 0..1
    double decayScale = 1.0;    ///< 0.05..4
    double pitchScale = 1.0;    ///< 0..1
    double cutoffOctaves = 0.0; ///< -4..0
    double humanizeDb = 0.0;    ///< 0..3
};

VelocityLaw velocityLaw(const state::LaneSynthState&, double hitLevel);

/// One cycle of the oscillator's shape at phase 0..1, from the engine's tables.
double waveValueAt(int wave, double phase);

/// @name From a point of a plot to knob values; none on a plot without area.
/// @{
struct PitchDrag {
    double depthSt, timeMs;
};
std::optional<PitchDrag> pitchDragAt(PlotArea, double x, double y);

/// For the noise and filter plots: the frequency in kHz on the 20 Hz..20 kHz axis, and the height in %.
struct ResponseDrag {
    double khz, pct;
};
std::optional<ResponseDrag> responseDragAt(PlotArea, double x, double y);

/// CLICK in % for a drag that began on the spike.
std::optional<double> clickDragAt(PlotArea, double y);

/// DECAY in ms for a drag on the tail, so that the marker at ATTACK + DECAY follows the pointer.
std::optional<double> decayDragAt(PlotArea, const state::LaneSynthState&, double x);

/// V→LEVEL in % so that the level law passes through the point. `plotHeight` is the plot above the ribbon.
std::optional<double> velocityDragAt(PlotArea, double x, double y);

/// The milliseconds that a horizontal drag of `pixels` covers on a plot that shows `spanMs` across its width.
std::optional<double> timelineDragMs(PlotArea, double spanMs, double pixels);
/// @}

/// The clicks on the envelope plot left of this x grab the spike.
inline constexpr double spikeZoneX = 23.0;

/// The spike's top as a share of the plot height per unit of CLICK: the drag reads 0.9 of the plot too, so the spike
/// follows the pointer.
inline constexpr double spikeScale = 0.9;

} // namespace bt6::ui::synthed::logic
