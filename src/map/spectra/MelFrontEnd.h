#pragma once

#include "dsp/math/Fft.h"

#include <array>

namespace bt6::map {

/// The picture of a hit that the embedding network sees: its mel spectrogram, and how far each band has risen over
/// its own beginning.
class MelFrontEnd {
public:
    static constexpr int inputLength = 10240; ///< samples at 44.1 kHz
    static constexpr int channels = 2;
    static constexpr int bands = 80;
    static constexpr int frames = 47;

    /// By channel, then band from the lowest, then frame.
    using Tensor = std::array<float, channels * bands * frames>;

    MelFrontEnd();

    void compute(std::span<const float, inputLength> samples, Tensor& tensor) noexcept;

private:
    static constexpr unsigned fftOrder = 11;
    static constexpr int fftSize = 1 << fftOrder;
    static constexpr int bins = fftSize / 2 + 1;

    struct Filter {
        std::size_t firstBin = 0;
        std::vector<float> weights;
    };

    void transformFrame(std::span<const float, inputLength> samples, int frame) noexcept;
    float bandDb(const Filter& filter) const noexcept;

    dsp::Fft fft{fftOrder};
    std::array<Filter, bands> filters;
    std::array<float, fftSize> window{};
    std::array<float, fftSize> windowed{};
    std::array<dsp::Fft::Bin, bins> spectrum{};
};

} // namespace bt6::map
