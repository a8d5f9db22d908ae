/*
 * Works out the curves of the synth plots from a lane's record and turns pointer positions back
 * into knob values. The curve functions keep no state: they evaluate closed formulas and return
 * semitones, dB or a level, without rendering audio. The drag functions undo the plot's axes and
 * first refuse an empty plot, because each divides by its width or height. Drawing and dragging
 * must share spans and clamps, or a handle drifts away from the pointer.
 */
#include "ui/synthed/logic/SynthCurves.h"

#include "dsp/math/SeriesMath.h"
#include "engine/voices/synth/SynthPatch.h"
#include "engine/voices/synth/SynthWaves.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

namespace bt6::ui::synthed::logic {
namespace {

constexpr double pi = std::numbers::pi;
constexpr double lowestHz = 20.0, axisDecades = 1000.0;
constexpr float nyquistShare = 0.45f;
constexpr float dropShareOfDecay = 0.14197530f;
constexpr double timeConstantsPerDecay = 3.0;

double clamp01(double x)
{
    return std::clamp(x, 0.0, 1.0);
}

} // namespace

// Each subtraction stops at zero, so a well too small for its margins gives an empty plot. 200 by
// 100 gives 186 by 78.
PlotArea plotArea(double w, double h)
{
    return {.width = std::max(std::max(w - 2.0, 0.0) - 12.0, 0.0),
            .height = std::max(std::max(std::max(h - 2.0, 0.0) - 8.0, 0.0) - 12.0, 0.0)};
}

// Adds two decays that both start at the hit. The DROP part sits inside the logarithm because it
// scales the frequency, not the semitones: DROP 20 % starts at 12 * log2(1.5), about 7 semitones
// up.
double pitchOffsetAt(const state::LaneSynthState& s, double ms)
{
    const double t = std::max(ms, 0.0);
    const double drop = clamp01(s.dropPct / 100.0);
    const double dropTc = std::max(static_cast<double>(s.decayMs), 0.01) * static_cast<double>(dropShareOfDecay);
    const double pitchTc = std::max(static_cast<double>(s.pitchEnvMs), 1.0) / timeConstantsPerDecay;
    const double depth = std::clamp(static_cast<double>(s.pitchEnvSt), -48.0, 48.0);
    return depth * std::exp(-t / pitchTc) + 12.0 * std::log2(1.0 + 2.5 * drop * std::exp(-t / dropTc));
}

double limitedHz(double hz, double sampleRate)
{
    // The ceiling is tested first and wins over the 20 Hz floor; std::clamp does not allow crossed
    // bounds.
    const double ceiling = static_cast<double>(nyquistShare) * sampleRate;
    return ceiling < hz ? ceiling : std::max(hz, lowestHz);
}

NoiseLegBiquad noiseLegCoefficients(const state::LaneSynthState& s, double sampleRate)
{
    const double f0 = limitedHz(s.noiseFilterHz, sampleRate);
    const double w0 = 2.0 * pi * f0 / sampleRate;
    const double c = dsp::seriesSin(w0 + pi / 2.0), sn = dsp::seriesSin(w0);
    // Band-pass: gain 1 at the centre, 0 at DC. All three shapes are divided by a0 here, which
    // lets biquadDb take it as 1.
    if (s.noiseMode == 1) {
        const double alpha = sn / static_cast<double>(1.4142135f);
        const double a0 = 1.0 + alpha;
        return {static_cast<float>(alpha / a0), 0.0f, static_cast<float>(-alpha / a0), static_cast<float>(-2.0 * c / a0),
                static_cast<float>((1.0 - alpha) / a0)};
    }
    const double alpha = sn * dsp::seriesSin(3.0 * pi / 4.0);
    const double a0 = 1.0 + alpha;
    const double a1 = -2.0 * c / a0, a2 = (1.0 - alpha) / a0;
    // Low-pass for mode 0; every other mode goes on to the high-pass below, whose numerator terms
    // sum to zero at DC.
    if (s.noiseMode == 0) {
        const double b0 = (1.0 - c) / 2.0 / a0;
        return {static_cast<float>(b0), static_cast<float>((1.0 - c) / a0), static_cast<float>(b0),
                static_cast<float>(a1), static_cast<float>(a2)};
    }
    const double b0 = (1.0 + c) / 2.0 / a0;
    return {static_cast<float>(b0), static_cast<float>(-(1.0 + c) / a0), static_cast<float>(b0), static_cast<float>(a1),
            static_cast<float>(a2)};
}

double biquadDb(const NoiseLegBiquad& q, double hz, double sampleRate)
{
    const double w = 2.0 * pi * hz / sampleRate;
    const double c1 = std::cos(w), s1 = std::sin(w), c2 = std::cos(2.0 * w), s2 = std::sin(2.0 * w);
    const double numerator = std::hypot(q.b0 + q.b1 * c1 + q.b2 * c2, -(q.b1 * s1 + q.b2 * s2));
    const double denominator = std::hypot(1.0 + q.a1 * c1 + q.a2 * c2, -(q.a1 * s1 + q.a2 * s2));
    return 20.0 * std::log10(numerator / denominator + 1e-12);
}

double mainFilterDb(const state::LaneSynthState& s, double hz, double sampleRate, double cutoffOverrideHz)
{
    const double fc = limitedHz(cutoffOverrideHz > 0.0 ? cutoffOverrideHz : s.cutoffHz, sampleRate);
    const double g = clamp01(s.resoPct / 100.0);
    // RESO runs exponentially from a Q of 0.707 at 0 % to 5 at 100 %.
    const auto q = static_cast<float>(0.70710677 * dsp::seriesExp(dsp::seriesLog(7.0710678) * g));
    const double r = q > 0.001f ? 1.0 / q : 1000.0;
    double m = std::tan(pi * fc / sampleRate);
    // Written as a negation so that NaN is caught too; m is a divisor next.
    if (!(m > 0.0))
        m = 1e-6;
    // Frequency relative to the cutoff after the tangent warp, 1 at the cutoff itself. There the
    // ratio equals Q in each mode, and squaring it below stands for two equal stages: RESO 0 %
    // reads about -6 dB.
    const double omega = std::tan(pi * hz / sampleRate) / m;
    const std::complex<double> denominator(1.0 - omega * omega, omega * r);
    const std::complex<double> numerator = s.filterMode == 0   ? std::complex<double>(1.0, 0.0)
                                           : s.filterMode == 1 ? std::complex<double>(0.0, omega)
                                                               : std::complex<double>(-omega * omega, 0.0);
    const double ratio = std::abs(numerator) / std::abs(denominator);
    return 20.0 * std::log10(ratio * ratio + 1e-12);
}

// Needs 0 < low < high. From 20 Hz to 20 kHz, 200 Hz lies at 1/3.
double logPosition(double value, double low, double high)
{
    return std::log(std::clamp(value, low, high) / low) / std::log(high / low);
}

double envelopeAt(double attackMs, double decayMs, double ms)
{
    const double a = std::max(attackMs, 0.0), d = std::max(decayMs, 0.01);
    if (ms < 0.0)
        return 0.0;
    if (a > 0.0 && ms < a)
        return ms / a;
    return std::exp(-(ms - a) / (d / timeConstantsPerDecay));
}

double ampEnvelopeAt(const state::LaneSynthState& s, double ms)
{
    return envelopeAt(s.attackMs, s.decayMs, ms);
}

VelocityLaw velocityLaw(const state::LaneSynthState& s, double hitLevel)
{
    const double v = clamp01(hitLevel);
    const auto power = [v](double amount) {
        return static_cast<double>(engine::velocityPower(static_cast<float>(v), static_cast<float>(amount)));
    };
    VelocityLaw law;

    // The level is v to the power b: at half velocity 200 % gives 0.25, or -12 dB. For b above
    // zero, v = 0 is silent and v = 1 is full level.
    const double b = std::min(s.velLevelPct / 100.0, 2.0);
    if (b < 0.0 || b == 0.0)
        law.level = 1.0;
    else if (b == 1.0)
        law.level = v;
    else
        law.level = v <= 0.0 ? 0.0 : v >= 1.0 ? 1.0 : std::pow(v, b);

    const double e = std::min(s.velDecayPct / 100.0, 2.0);
    law.decayScale = e > 0.0 ? std::clamp(power(e), 0.05, 4.0) : 1.0;

    const double f = s.velPitchPct / 100.0;
    law.pitchScale = f > 2.0 ? power(2.0) : f > 0.0 ? power(f) : 1.0;

    const double h = s.velCutoffPct / 100.0;
    // 100 % lowers the cutoff by two octaves at zero velocity and by one at half; above 200 % the
    // slope stays at four octaves.
    const double shift = h > 2.0 ? -4.0 * (1.0 - v) : h > 0.0 ? -2.0 * h * (1.0 - v) : 0.0;
    law.cutoffOctaves = std::log2(std::exp2(shift));

    law.humanizeDb = clamp01(s.humanizePct / 100.0) * 3.0;
    return law;
}

double waveValueAt(int wave, double phase)
{
    if (wave >= static_cast<int>(engine::SynthWave::Cluster)) {
        double sum = 0.0;
        for (const float ratio : engine::clusterRatios) {
            const double cycles = static_cast<double>(ratio) * phase;
            sum += cycles - std::floor(cycles) < 0.5 ? -0.9 : 0.9;
        }
        return sum / static_cast<double>(engine::clusterRatios.size());
    }
    const auto& table = engine::synthWaveTables()[static_cast<std::size_t>(std::clamp(wave, 0, 5))];
    const double position = phase * static_cast<double>(engine::wavePoints);
    // The index stops at 2047 because the interpolation also reads the point after it.
    const auto k = static_cast<std::size_t>(std::clamp(std::trunc(position), 0.0, 2047.0));
    return table[k] + (table[k + 1] - table[k]) * (position - static_cast<double>(k));
}

std::optional<PitchDrag> pitchDragAt(PlotArea plot, double x, double y)
{
    if (plot.isEmpty())
        return std::nullopt;
    const double half = plot.height / 2.0;
    const double depth = std::clamp((half + PlotArea::top - y) / half * 48.0, -48.0, 48.0);
    const double time = std::clamp(std::clamp((x - PlotArea::left) / plot.width * 500.0, 0.0, 500.0), 20.0, 500.0);
    return PitchDrag{depth, time};
}

std::optional<ResponseDrag> responseDragAt(PlotArea plot, double x, double y)
{
    if (plot.isEmpty())
        return std::nullopt;
    const double nx = clamp01((x - PlotArea::left) / plot.width);
    const double ny = clamp01((plot.height + PlotArea::top - y) / plot.height);
    // Undoes logPosition on this axis: the middle of the plot gives 20 * sqrt(1000), about 632 Hz,
    // returned as 0.632.
    return ResponseDrag{lowestHz * std::exp(nx * std::log(axisDecades)) / 1000.0, ny * 100.0};
}

std::optional<double> clickDragAt(PlotArea plot, double y)
{
    if (plot.isEmpty())
        return std::nullopt;
    return clamp01((plot.height + PlotArea::top - y) / (plot.height * 0.9)) * 100.0;
}

std::optional<double> decayDragAt(PlotArea plot, const state::LaneSynthState& s, double x)
{
    if (plot.isEmpty())
        return std::nullopt;
    // The axis shows 560 ms from the hit. With ATTACK 10, a pointer in the middle gives 280 - 10 =
    // 270 ms.
    const double t = std::clamp((x - PlotArea::left) / plot.width * 560.0, 0.0, 560.0) -
                     std::max(static_cast<double>(s.attackMs), 0.0);
    return std::clamp(t, 2.0, 500.0);
}

std::optional<double> velocityDragAt(PlotArea plot, double x, double y)
{
    if (plot.isEmpty())
        return std::nullopt;
    const double v = std::clamp((x - PlotArea::left) / plot.width, 0.02, 0.98);
    const double a = (plot.height + PlotArea::top - y) / plot.height;
    // Solves v^b = a for b: a quarter of the height at half velocity gives 2, so 200 %. The clamp
    // on v keeps its logarithm finite and not zero, and points on or past the top and bottom edges
    // take the limits without a logarithm.
    const double exponent =
        a >= 1.0 ? 0.0 : a <= 0.0 ? 2.0 : std::clamp(dsp::seriesLog(a) / dsp::seriesLog(v), 0.0, 2.0);
    return exponent * 100.0;
}

// `pixels` is a distance, so the left margin stays out of it and a drag to the left gives negative
// time.
std::optional<double> timelineDragMs(PlotArea plot, double spanMs, double pixels)
{
    if (plot.isEmpty())
        return std::nullopt;
    return pixels * spanMs / plot.width;
}

} // namespace bt6::ui::synthed::logic
