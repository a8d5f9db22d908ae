#include "models/onset/MelFrontEnd.h"

#include "models/Stems.h"
#include "models/onset/OnsetLayout.h"

#include <algorithm>
#include <numbers>
#include <numeric>

namespace bt6::kitsense {

namespace {

constexpr double lowestHz = 20.0;

double melOf(double hz)
{
    return 2595.0 * std::log10(1.0 + hz / 700.0);
}

/// The edges and centres of the bands are evenly spaced on the mel scale.
double melPointHz(int point)
{
    const double step = (melOf(modelRate / 2) - melOf(lowestHz)) / (melBandCount + 1);
    return 700.0 * (std::pow(10.0, (melOf(lowestHz) + point * step) / 2595.0) - 1.0);
}

} // namespace

MelFrontEnd::MelFrontEnd()
{
    for (int i = 0; i < frameSize; ++i)
        window.push_back(static_cast<float>(0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * i / frameSize)));
    for (int band = 0; band < melBandCount; ++band)
        bands.push_back(makeBand(melPointHz(band), melPointHz(band + 1), melPointHz(band + 2)));
}

MelFrontEnd::MelBand MelFrontEnd::makeBand(double lowHz, double centreHz, double highHz)
{
    MelBand band;
    std::vector<double> heights;
    for (int bin = 0; bin <= frameSize / 2; ++bin) {
        const double hz = bin * modelRate / frameSize;
        const double height = std::min((hz - lowHz) / (centreHz - lowHz), (highHz - hz) / (highHz - centreHz));
        if (height > 0.0)
            heights.push_back(height);
        else if (heights.empty())
            band.startBin = bin + 1;
    }

    const double area = std::accumulate(heights.begin(), heights.end(), 0.0);
    for (const double height : heights)
        band.weights.push_back(static_cast<float>(height / area));
    return band;
}

void MelFrontEnd::analyse(const float* frame, float* logMel) noexcept
{
    spectrum.analyse(frame, window.data());
    for (const MelBand& band : bands)
        *logMel++ = spectrum.logEnergy(band.startBin, band.weights);
}

} // namespace bt6::kitsense
