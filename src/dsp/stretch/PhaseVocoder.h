#pragma once

#include "dsp/stretch/Complex.h"
#include "dsp/stretch/FrequencyMap.h"

#include <cstdint>
#include <random>

namespace bt6::dsp {

/// One channel's spectra, kept from block to block.
struct ChannelSpectra {
    void resize(std::size_t bands);
    void clear() noexcept;

    std::vector<Complex> input;
    /// The input one interval earlier.
    std::vector<Complex> prevInput;
    std::vector<Complex> output;
    std::vector<float> inputEnergy;

    /// `input` and `inputEnergy` as read through the frequency map, for each output band.
    std::vector<Complex> predictedInput;
    std::vector<float> predictedEnergy;
};

/// Builds each block's output spectra from the input's. Every band's phase first advances as the input's did, and is
/// then rebuilt from its neighbours in frequency, which keeps transients together. All channels follow the one that
/// is strongest in a band, so their phase relations survive.
class PhaseVocoder {
public:
    struct Block {
        /// `input` has moved on since the last block.
        bool newSpectrum = false;
        /// Output time for each unit of input time.
        float timeFactor = 1.0f;
        float freqMultiplier = 1.0f;
    };

    /// Allocates.
    void configure(std::size_t fftSamples, std::size_t intervalSamples);

    /// For the phases that stretches beyond a factor of two are smeared with.
    void seedRandom(std::uint32_t seed) noexcept { random.seed(seed); }

    /// `channels` are the left and right of each stretcher of a group.
    void process(std::span<ChannelSpectra* const> channels, const Block& block) noexcept;

private:
    void rotate(ChannelSpectra& channel) const noexcept;
    void updateMap(std::span<ChannelSpectra* const> channels, float freqMultiplier) noexcept;
    void predictFromPast(ChannelSpectra& channel) const noexcept;
    Complex predictFromNeighbours(const ChannelSpectra& channel, std::size_t band, float timeFactor) noexcept;
    float drawTimeStep(float timeFactor) noexcept;

    /// The phase that each band's centre frequency gains in one interval.
    std::vector<Complex> rotations;
    std::vector<float> energy;
    FrequencyMap map;
    /// The width of the window's main lobe, in bands.
    float smoothingBins = 0.0f;
    std::size_t longStep = 0;
    std::mt19937 random{1};
};

} // namespace bt6::dsp
