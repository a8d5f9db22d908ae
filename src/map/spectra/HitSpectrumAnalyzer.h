#pragma once

#include "map/spectra/HitEmbeddingNet.h"
#include "map/spectra/SnippetResampler.h"

namespace bt6::map {

/// Turns the audio around a hit into its `HitSpectrum`. Large, so keep it on the heap. One thread at a time; it
/// allocates only when the rate changes.
class HitSpectrumAnalyzer {
public:
    explicit HitSpectrumAnalyzer(HitEmbeddingWeights weights = {});

    /// False for a snippet that is too short, not finite, or silent at the hit.
    bool analyze(const HitSpectrumRequest& request, HitSpectrum& spectrum);

private:
    static constexpr std::size_t samplesBefore = 3528;
    static constexpr std::size_t samplesFromOnset = 8829;

    /// The magnitudes of the windowed samples from the onset on.
    struct Transform {
        void magnitudes(std::span<const float> samples, std::span<float> out) noexcept;

        dsp::Fft fft;
        std::vector<float> window;
        std::vector<float> padded = std::vector<float>(fft.size());
        std::vector<dsp::Fft::Bin> bins = std::vector<dsp::Fft::Bin>(fft.bins());
    };

    bool resample(const HitSpectrumRequest& request);
    bool takeSpectra(HitSpectrum& spectrum) noexcept;
    bool takeBlock(std::size_t index, HitSpectrum& spectrum) noexcept;

    int rate = 0;
    SnippetResampler resampler;
    Transform wide;
    Transform low;
    MelFrontEnd mel;
    HitEmbeddingNet net;
    std::array<float, samplesBefore + samplesFromOnset> audio{};
    std::array<float, MelFrontEnd::inputLength> normalised{};
    MelFrontEnd::Tensor tensor{};
};

} // namespace bt6::map
