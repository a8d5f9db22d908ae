/*
 * Computes windowed spectra and reduces them to a few numbers each. `segmentPowerSpectrum` is the
 * one place where audio is transformed; `magnitudeFrames` calls it at successive hops and takes
 * square roots. Frame shapes are computed from those magnitudes, while band energies, mel levels
 * and the cepstrum expect power, which `meanPower` restores by squaring. Passing one kind for the
 * other compiles but gives different numbers.
 */
#include "library/features/Spectra.h"

#include "dsp/math/Fft.h"
#include "dsp/math/HannWindow.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <map>
#include <numeric>

namespace bt6::lib {

namespace {

constexpr double frameBinHz = binSpacingHz(featureFrameLength);

// Holds the window and the work buffers for one transform size. `powerAt` overwrites the buffers,
// so an instance must not be used by two threads at once.
class WindowedTransform {
public:
    // The size must be a power of two, as its trailing zero bits serve as the exponent: 1024 gives
    // 10. `bins` asks `fft` for its size and must be declared after it.
    explicit WindowedTransform(std::size_t size)
        : fft(static_cast<unsigned>(std::countr_zero(size))), window(size), segment(size), bins(fft.bins())
    {
        for (std::size_t i = 0; i < size; ++i)
            window[i] = static_cast<float>(dsp::hann(static_cast<int>(i), static_cast<int>(size)));
    }

    Spectrum powerAt(std::span<const float> audio, std::size_t start)
    {
        // Samples past the end count as zero, and `start` itself may lie beyond the end.
        for (std::size_t i = 0; i < segment.size(); ++i)
            segment[i] = start + i < audio.size() ? audio[start + i] * window[i] : 0.0f;
        fft.forward(segment, bins);

        Spectrum power(bins.size());
        std::ranges::transform(bins, power.begin(), [](std::complex<double> bin) { return std::norm(bin); });
        return power;
    }

private:
    dsp::Fft fft;
    std::vector<float> window, segment;
    std::vector<dsp::Fft::Bin> bins;
};

double frequencyOf(std::size_t bin)
{
    return static_cast<double>(bin) * frameBinHz;
}

double rollOffHz(const Spectrum& magnitudes, double wanted)
{
    double sum = 0.0;
    for (std::size_t k = 0; k < magnitudes.size(); ++k)
        if ((sum += magnitudes[k]) >= wanted)
            return frequencyOf(k);
    // Reached when the running sum never gets to `wanted`.
    return frequencyOf(magnitudes.size() - 1);
}

// Treats the magnitudes divided by `total` as weights that sum to 1, so `total` must not be zero.
// The centroid needs a pass of its own, because the higher moments are measured from it. Two equal
// bins give a skewness of 0 and a kurtosis of 1; no 3 is subtracted.
void describeMoments(const Spectrum& magnitudes, double total, FrameShape& result)
{
    double centroid = 0.0, variance = 0.0, third = 0.0, fourth = 0.0;
    for (std::size_t k = 0; k < magnitudes.size(); ++k)
        centroid += frequencyOf(k) * magnitudes[k];
    centroid /= total;
    for (std::size_t k = 0; k < magnitudes.size(); ++k) {
        const double offset = frequencyOf(k) - centroid, weighted = magnitudes[k] / total * offset * offset;
        variance += weighted;
        third += weighted * offset;
        fourth += weighted * offset * offset;
    }
    // A spectrum with a single bin has no variance; the floor keeps the divisions by powers of
    // sigma finite.
    const double sigma = std::sqrt(std::max(variance, featureFloor));
    result[shape::Centroid] = octaveScale(centroid);
    result[shape::Spread] = octaveScale(sigma);
    result[shape::Skewness] = third / std::pow(sigma, 3);
    result[shape::Kurtosis] = fourth / std::pow(sigma, 4);
}

// Flatness is the geometric mean over the arithmetic one, which is 1 for a level spectrum and
// falls towards 0 for a lone peak. The slope is a least-squares fit over the bin number, divided
// by the mean so that loudness hardly matters.
void describeTilt(const Spectrum& magnitudes, double total, FrameShape& result)
{
    const auto count = static_cast<double>(magnitudes.size());
    const double mean = total / count + featureFloor;
    double logSum = 0.0, covariance = 0.0, spread = 0.0;
    for (std::size_t k = 0; k < magnitudes.size(); ++k) {
        // The offsets are centred and sum to zero: four bins have -1.5, -0.5, 0.5 and 1.5.
        const double value = magnitudes[k] + featureFloor, offset = static_cast<double>(k) - (count - 1.0) / 2.0;
        logSum += std::log(value);
        covariance += (value - mean) * offset;
        spread += offset * offset;
    }
    result[shape::Flatness] = std::exp(logSum / count) / mean;
    result[shape::Slope] = covariance / std::max(spread, featureFloor) / mean;
}

// Edges are evenly spaced on the mel scale, from edge 0 at 30 Hz to edge 27 at 16 kHz. Band `b`
// uses edges `b` to `b + 2`, so neighbouring bands overlap.
double melEdgeHz(std::size_t edge)
{
    constexpr double lowestHz = 30.0, highestHz = 16000.0, kneeHz = 700.0;
    const double lowest = std::log10(1.0 + lowestHz / kneeHz), highest = std::log10(1.0 + highestHz / kneeHz);
    return kneeHz * (std::pow(10.0, std::lerp(lowest, highest, static_cast<double>(edge) / (melBandCount + 1))) - 1.0);
}

} // namespace

double octaveScale(double hz) noexcept
{
    // The addend maps 0 Hz to 0 instead of minus infinity; 1023 Hz gives 10.
    return std::log2(std::max(hz, 0.0) + 1.0);
}

Spectrum segmentPowerSpectrum(std::span<const float> audio, std::size_t start, std::size_t size)
{
    // One transform per size is built on first use and kept for the life of the thread. Each
    // thread has its own map, so the shared buffers need no lock.
    thread_local std::map<std::size_t, WindowedTransform> transforms;
    return transforms.try_emplace(size, size).first->second.powerAt(audio, start);
}

std::vector<Spectrum> magnitudeFrames(std::span<const float> audio, std::size_t limit)
{
    audio = audio.first(std::min(audio.size(), limit));
    std::vector<Spectrum> frames;
    // The first frame is taken even from audio that is too short to fill it. After that only
    // complete frames count: 1500 samples give starts at 0 and 256, since 512 would need 1536.
    for (std::size_t start = 0; start == 0 || start + featureFrameLength <= audio.size(); start += featureHop)
        for (double& bin : frames.emplace_back(segmentPowerSpectrum(audio, start, featureFrameLength)))
            bin = std::sqrt(bin);
    return frames;
}

Spectrum meanPower(std::span<const Spectrum> frames)
{
    // Requires at least one frame, whose size is taken for the others too.
    Spectrum power(frames.front().size());
    for (const Spectrum& frame : frames)
        for (std::size_t k = 0; k < power.size(); ++k)
            power[k] += frame[k] * frame[k];
    for (double& bin : power)
        bin /= static_cast<double>(frames.size());
    return power;
}

double bandEnergy(const Spectrum& power, std::size_t fftSize, double lowHz, double highHz) noexcept
{
    double energy = 0.0;
    // The upper limit is excluded, so adjacent bands never count a bin twice. `fftSize` must be
    // the size that produced `power`, or the bins are read at wrong frequencies.
    for (std::size_t k = 0; k < power.size(); ++k)
        if (const double hz = static_cast<double>(k) * binSpacingHz(fftSize); hz >= lowHz && hz < highHz)
            energy += power[k];
    return energy;
}

FrameShape frameShape(const Spectrum& magnitudes) noexcept
{
    FrameShape result{};
    const double total = std::accumulate(magnitudes.begin(), magnitudes.end(), 0.0);
    // Silence keeps eight zeros, and the helpers below may divide by `total`.
    if (total <= featureFloor)
        return result;

    describeMoments(magnitudes, total, result);
    result[shape::RollOff85] = octaveScale(rollOffHz(magnitudes, 0.85 * total));
    result[shape::RollOff95] = octaveScale(rollOffHz(magnitudes, 0.95 * total));
    describeTilt(magnitudes, total, result);
    return result;
}

std::array<double, melBandCount> melLevels(const Spectrum& power) noexcept
{
    std::array<double, melBandCount> levels{};
    for (std::size_t band = 0; band < melBandCount; ++band) {
        const double low = melEdgeHz(band), centre = melEdgeHz(band + 1), high = melEdgeHz(band + 2);
        double energy = 0.0;
        for (std::size_t k = 0; k < power.size(); ++k) {
            const double hz = frequencyOf(k);
            // A triangle that rises from 0 at `low` to 1 at `centre` and falls back to 0 at
            // `high`. `frequencyOf` assumes frames of 1024 samples, so spectra of other sizes do
            // not fit here.
            energy += power[k] * std::max(0.0, std::min((hz - low) / (centre - low), (high - hz) / (high - centre)));
        }
        levels[band] = std::log(energy + featureFloor);
    }
    return levels;
}

std::array<double, cepstrumLength> melCepstrum(const Spectrum& power) noexcept
{
    const auto levels = melLevels(power);
    std::array<double, cepstrumLength> cepstrum{};
    for (std::size_t k = 0; k < cepstrumLength; ++k) {
        // The `k + 1` skips the constant term of the cosine transform. A change of gain adds the
        // same amount to each level, and the remaining cosines cancel it, apart from the effect of
        // the floor.
        const double step = std::numbers::pi * static_cast<double>(k + 1) / melBandCount;
        for (std::size_t band = 0; band < melBandCount; ++band)
            cepstrum[k] += levels[band] * std::cos(step * (static_cast<double>(band) + 0.5));
        cepstrum[k] *= std::sqrt(2.0 / melBandCount);
    }
    return cepstrum;
}

} // namespace bt6::lib
