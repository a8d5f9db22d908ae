#include "dsp/detect/spectral/RelativeRise.h"

#include "dsp/detect/SpectralFlux.h"
#include "dsp/detect/TrackerRecords.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace bt6::dsp {
namespace {

constexpr double rate = 44100.0;
constexpr int frameLength = 1024;

/// A drum's ring from `start` on: partials at the given frequencies, swelling in over 2 ms and fading by `decaySeconds`
/// per neper.
void addRing(std::vector<float>& signal, int start, float level, std::initializer_list<double> partialsHz,
             double decaySeconds = 0.2)
{
    for (int i = 0; start + i < std::ssize(signal); ++i) {
        const double t = i / rate;
        const double attack = std::min(1.0, t / 0.002);
        double sum = 0.0;
        for (const double hz : partialsHz)
            sum += std::sin(2.0 * std::numbers::pi * hz * t + hz);
        signal[static_cast<std::size_t>(start + i)] +=
            level * static_cast<float>(attack * sum / std::ssize(partialsHz) * std::exp(-t / decaySeconds));
    }
}

/// The rise of every frame, hop by hop, each entry for the frame that ends at that hop's last sample.
std::vector<float> risesOf(const std::vector<float>& signal, RelativeRise& rise)
{
    SpectralFlux spectrum;
    spectrum.prepare(10, frameLength);
    std::vector<float> rises;
    for (std::size_t end = frameLength; end <= signal.size(); end += hopLength) {
        spectrum.push(std::span(signal).subspan(end - frameLength, frameLength));
        rises.push_back(rise.push(spectrum.magnitudesOfLastFrame()));
    }
    return rises;
}

/// The hop whose frame ends just after `sample`.
std::size_t hopAfter(int sample)
{
    return static_cast<std::size_t>((sample - frameLength) / hopLength + 1);
}

constexpr std::initializer_list<double> drumPartialsHz{70.0, 180.0, 430.0, 1100.0, 2700.0};

TEST(RelativeRise, AFadingRingRisesByNothingAndAStrokeOnItByWhatItAdds)
{
    constexpr int strokeAt = 4410, secondAt = strokeAt + 4410; // 100 ms apart
    std::vector<float> ring(30000, 0.0f);
    addRing(ring, strokeAt, 0.8f, drumPartialsHz, 0.1);
    RelativeRise fading;
    const auto fadingRises = risesOf(ring, fading);
    // Once the frames compared all lie on the ring, they see it decay as it did before.
    const std::size_t onRing = hopAfter(strokeAt + 3 * frameLength);
    for (std::size_t hop = onRing; hop < fadingRises.size(); ++hop)
        EXPECT_NEAR(fadingRises[hop], 0.0f, 1.0f) << hop;

    // A second stroke as loud as the ring has become adds as much energy in every band: 3 dB.
    auto struck = ring;
    addRing(struck, secondAt, 0.8f * static_cast<float>(std::exp(-0.1 / 0.1)), drumPartialsHz, 0.1);
    RelativeRise rising;
    const auto strokeRises = risesOf(struck, rising);
    float most = RelativeRise::unknown;
    for (std::size_t hop = hopAfter(secondAt); hop < hopAfter(secondAt + frameLength); ++hop)
        most = std::max(most, strokeRises[hop]);
    EXPECT_GT(most, 2.0f);
    EXPECT_LT(most, 8.0f);
}

TEST(RelativeRise, HearsOnlyTheBandsOfTheLanesOwnStrokes)
{
    constexpr int strokeAt = 4410, laterAt = strokeAt + 4410;
    const std::initializer_list<double> dullDrumHz{180.0, 430.0};
    const float ringLevel = 0.8f * static_cast<float>(std::exp(-0.1 / 0.2));
    const auto mostAfter = [&](std::initializer_list<double> laterHz, float laterLevel, double laterDecay) {
        std::vector<float> track(30000, 0.0f);
        addRing(track, strokeAt, 0.8f, dullDrumHz);
        addRing(track, laterAt, laterLevel, laterHz, laterDecay);
        SpectralFlux spectrum;
        spectrum.prepare(10, frameLength);
        RelativeRise rise;
        float most = RelativeRise::unknown;
        for (std::size_t end = frameLength, hop = 0; end <= track.size(); end += hopLength, ++hop) {
            spectrum.push(std::span(track).subspan(end - frameLength, frameLength));
            const float riseDb = rise.push(spectrum.magnitudesOfLastFrame());
            if (hop == hopAfter(strokeAt + 512))
                rise.learnStroke();
            if (hop >= hopAfter(laterAt) && hop < hopAfter(laterAt + frameLength))
                most = std::max(most, riseDb);
        }
        return most;
    };
    // A bright sound on the ring, 10 dB under it, in bands where the dull drum does not sound; and a soft stroke of
    // the drum itself, as far under.
    EXPECT_LT(mostAfter({1500.0, 3000.0, 5000.0, 9000.0, 15000.0}, 0.3f * ringLevel, 0.05), 1.0f);
    EXPECT_GT(mostAfter(dullDrumHz, 0.3f * ringLevel, 0.2), 0.3f);
}

} // namespace
} // namespace bt6::dsp
