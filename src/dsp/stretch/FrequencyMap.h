#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace bt6::dsp {

/// Says which input band feeds each output band of a pitch shift. Spectral peaks move to their new frequencies with
/// their shape intact, and only the gaps between them are stretched.
class FrequencyMap {
public:
    struct Point {
        float inputBin = 0.0f;
        /// Input bands for each output band at this point.
        float freqGrad = 1.0f;
    };

    /// Allocates.
    void resize(std::size_t bands);

    void makeIdentity() noexcept;

    /// Peaks are where `energy` stands above its own average over about `smoothingBins` bands.
    void followPeaks(std::span<const float> energy, float smoothingBins, float freqMultiplier) noexcept;

    const Point& operator[](std::size_t band) const noexcept { return points[band]; }

private:
    struct Peak {
        float inputBin, outputBin;

        float shift() const noexcept { return inputBin - outputBin; }
    };

    void smooth(std::span<const float> energy, float smoothingBins) noexcept;
    void findPeaks(std::span<const float> energy, float freqMultiplier) noexcept;
    void shiftBands(std::size_t begin, std::size_t end, float shift) noexcept;
    void bridgeGap(const Peak& lower, const Peak& upper) noexcept;
    std::size_t bandAt(float position) const noexcept;

    std::vector<Point> points;
    std::vector<float> smoothedEnergy;
    std::vector<Peak> peaks;
};

} // namespace bt6::dsp
