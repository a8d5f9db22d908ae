/*
 * Keeps a signal's latest samples in a ring, turns them into a spectrum on request and reads that
 * out as one level per plot column. `push` only stores, so the transform's cost falls on
 * `analyse`, which lets each bin jump up or sink by a fixed step. `spectrumColumns` then reads
 * what the last analysis left, and `revision` tells a view whether that has moved. Nothing here
 * locks, so the calls must not overlap.
 */
#include "ui/mix/scopes/SpectrumScope.h"

#include "dsp/math/Decibels.h"
#include "dsp/math/HannWindow.h"

#include <utility>

namespace bt6::ui::mix {
namespace {

constexpr double lowestHz = 20.0;
constexpr double axisRatio = 1000.0;
constexpr float fallDbPerAnalysis = 1.4f;

// Gives +4.5 dB at 2 kHz and -4.5 dB at 500 Hz. Bin 0 lies at 0 Hz, where the logarithm would be
// minus infinity, so it gets no tilt.
float tiltDb(double hz) noexcept
{
    constexpr float dbPerOctave = 4.5f;
    return hz > 0.0 ? dbPerOctave * std::log2(static_cast<float>(hz / 1000.0)) : 0.0f;
}

} // namespace

double freqToUnit(double hz) noexcept
{
    return std::log(std::clamp(hz / lowestHz, 1.0, axisRatio)) / std::log(axisRatio);
}

double unitToFreq(double unit) noexcept
{
    return lowestHz * std::pow(axisRatio, std::clamp(unit, 0.0, 1.0));
}

SpectrumScope::SpectrumScope()
{
    for (int i = 0; auto& weight : window)
        weight = static_cast<float>(dsp::hann(i++, fftSize - 1));
    spectrumDb.fill(floorDb);
}

void SpectrumScope::push(std::span<const float> block) noexcept
{
    for (const float sample : block)
        samples[written++ % fftSize] = sample;
}

// Forgetting the key lets the next `analyse` run even if its key is the same as before.
void SpectrumScope::reset() noexcept
{
    samples.fill(0.0f);
    spectrumDb.fill(floorDb);
    written = 0;
    lastKey.reset();
    ++changes;
}

void SpectrumScope::analyse(int key) noexcept
{
    // A sine leaves half its amplitude in each of two bins, and the window halves that again.
    constexpr float fullScale = fftSize / 4;

    if (std::exchange(lastKey, key) == key)
        return;

    std::array<float, fftSize> frame;
    std::array<dsp::Fft::Bin, binCount + 1> bins;
    // `written` points at the oldest sample, so the frame runs from oldest to newest and the
    // window fades out the seam.
    for (std::size_t i = 0; i < fftSize; ++i)
        frame[i] = samples[(written + i) % fftSize] * window[i];
    fft.forward(frame, bins);

    const auto before = spectrumDb;
    // The floor inside `gainToDb` also stops the fall, so a silent spectrum comes to rest and
    // `changes` stops growing. The transform's last bin is left out.
    for (std::size_t bin = 0; auto& level : spectrumDb)
        level = std::max(level - fallDbPerAnalysis, dsp::gainToDb(std::sqrt(std::norm(bins[bin++])) / fullScale, floorDb));
    if (spectrumDb != before)
        ++changes;
}

Columns SpectrumScope::spectrumColumns(int widthPixels) const
{
    const int count = columnCountFor(widthPixels);
    Columns columns;
    for (int column = 0; column < count; ++column) {
        const auto hzAt = [&](double share) { return unitToFreq((column + share) / count); };
        const auto firstBin = static_cast<int>(std::ceil(hzAt(0.0) / binWidthHz()));
        const auto lastBin = static_cast<int>(std::floor(hzAt(1.0) / binWidthHz()));
        // At 44.1 kHz a bin is about 10.8 Hz wide, so low columns are often narrower than a bin
        // and are interpolated. A column that holds two or more bins shows their peak, so that no
        // narrow tone is skipped.
        columns.push_back(lastBin > firstBin ? peakLevel(firstBin, lastBin) : interpolatedLevel(hzAt(0.5)));
    }
    return columns;
}

float SpectrumScope::interpolatedLevel(double hz) const noexcept
{
    const double position = std::min(hz / binWidthHz(), binCount - 1.0);
    const auto below = static_cast<int>(position);
    const int above = std::min(below + 1, binCount - 1);
    return std::lerp(spectrumDb[below], spectrumDb[above], static_cast<float>(position - below)) + tiltDb(hz);
}

float SpectrumScope::peakLevel(int firstBin, int lastBin) const noexcept
{
    float peak = floorDb;
    // A column wholly above the last bin skips the loop and stays at the floor.
    for (int bin = firstBin; bin <= std::min(lastBin, binCount - 1); ++bin)
        peak = std::max(peak, spectrumDb[bin] + tiltDb(bin * binWidthHz()));
    return peak;
}

} // namespace bt6::ui::mix
