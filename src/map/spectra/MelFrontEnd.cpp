/*
 * Turns a snippet at the resampler's output rate into the network's two-channel input. The
 * constructor prepares the window and band filters once; compute then sends each frame through
 * transformFrame, which leaves its result in the spectrum member for bandDb to read. As those
 * buffers are members, one instance can serve only one call at a time.
 */
#include "map/spectra/MelFrontEnd.h"

#include "dsp/math/HannWindow.h"
#include "map/spectra/SnippetResampler.h"

#include <algorithm>

namespace bt6::map {
namespace {

constexpr int hop = 220;
constexpr double lowestHz = 30.0;
constexpr double highestHz = 16000.0;

constexpr float leastPower = 1.0e-12f;
constexpr float floorDb = -70.0f;
constexpr float levelScaleDb = 35.0f;
constexpr float greatestRiseDb = 40.0f;
constexpr float riseScaleDb = 25.0f;

double toMel(double hz) noexcept
{
    return 2595.0 * std::log10(1.0 + hz / 700.0);
}

double toHz(double mel) noexcept
{
    return 700.0 * (std::pow(10.0, mel / 2595.0) - 1.0);
}

// Corners 0 to 81 are evenly spaced in mel. Band b rises from corner b to b + 1 and falls to zero
// at b + 2, so neighbouring bands overlap.
double cornerHz(int index) noexcept
{
    return toHz(std::lerp(toMel(lowestHz), toMel(highestHz), index / (MelFrontEnd::bands + 1.0)));
}

} // namespace

MelFrontEnd::MelFrontEnd()
{
    for (int n = 0; n < fftSize; ++n)
        window[n] = static_cast<float>(dsp::hann(n, fftSize));

    for (int band = 0; band < bands; ++band) {
        const double low = cornerHz(band), centre = cornerHz(band + 1), high = cornerHz(band + 2);
        Filter& filter = filters[band];
        for (std::size_t bin = 0; bin < bins; ++bin) {
            const double hz = static_cast<double>(bin) * SnippetResampler::outputRate / fftSize;
            // Bins lie about 21.5 Hz apart. Band 0 runs from 30 to about 89 Hz, so its firstBin
            // ends at 2 and bins 2 to 4 get weights.
            if (hz <= low)
                filter.firstBin = bin + 1;
            else if (hz < high)
                filter.weights.push_back(
                    static_cast<float>(std::min((hz - low) / (centre - low), (high - hz) / (high - centre))));
        }
    }
}

void MelFrontEnd::compute(std::span<const float, inputLength> samples, Tensor& tensor) noexcept
{
    const auto levels = std::span(tensor).first(bands * frames);
    const auto rises = std::span(tensor).last(bands * frames);
    for (int frame = 0; frame < frames; ++frame) {
        transformFrame(samples, frame);
        for (int band = 0; band < bands; ++band)
            levels[band * frames + frame] = bandDb(filters[band]);
    }

    const float loudestDb = std::ranges::max(levels);
    for (float& db : levels)
        db = std::max(db - loudestDb, floorDb);
    // The rise needs levels that are still in dB, so the baseline is taken before the inner loop
    // and each level is scaled last. Levels end between -2 and 0, rises between -1.6 and 1.6.
    for (int first = 0; first < bands * frames; first += frames) {
        const float baselineDb = (levels[first] + levels[first + 1] + levels[first + 2]) / 3.0f;
        for (int i = first; i < first + frames; ++i) {
            rises[i] = std::clamp(levels[i] - baselineDb, -greatestRiseDb, greatestRiseDb) / riseScaleDb;
            levels[i] /= levelScaleDb;
        }
    }
}

void MelFrontEnd::transformFrame(std::span<const float, inputLength> samples, int frame) noexcept
{
    constexpr int last = inputLength - 1;
    for (int n = 0; n < fftSize; ++n) {
        // Frames are centred on multiples of hop and mirrored at both ends: frame 0 starts at
        // -1024, read as 1024, and frame 46 ends at 11143, read as 9335.
        const int index = std::abs(frame * hop - fftSize / 2 + n);
        windowed[n] = window[n] * samples[index <= last ? index : 2 * last - index];
    }
    fft.forward(windowed, spectrum);
}

float MelFrontEnd::bandDb(const Filter& filter) const noexcept
{
    float power = 0.0f;
    for (std::size_t i = 0; i < filter.weights.size(); ++i)
        power += filter.weights[i] * std::norm(spectrum[filter.firstBin + i]);
    // The lower limit keeps the logarithm of silence finite, at -120 dB.
    return 10.0f * std::log10(std::max(power, leastPower));
}

} // namespace bt6::map
