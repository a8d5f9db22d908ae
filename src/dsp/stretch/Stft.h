#pragma once

#include "dsp/stretch/ShiftedRealFft.h"

#include <array>

namespace bt6::dsp {

/// The stereo short-time Fourier transform under the stretcher. Blocks are cut from a ring of recent input and
/// overlap-added into a ring of coming output, which is divided by the windows' running sum as it is read: spectra
/// that pass unchanged reproduce the input. Only `configure` allocates.
class Stft {
public:
    static constexpr std::size_t channelCount = 2;

    /// A block can be analysed up to `extraHistory` samples in the past. Follow with `reset`.
    void configure(std::size_t blockSamples, std::size_t intervalSamples, std::size_t extraHistory);

    /// Clears the rings. The first blocks are normalised as if earlier ones had passed at `productWeight`.
    void reset(float productWeight) noexcept;

    /// Appends to both channels' history, which must be able to hold that much.
    void writeInput(std::span<const float> left, std::span<const float> right) noexcept;

    /// Transforms the block that ends `samplesInPast` before the newest input.
    void analyse(std::size_t channel, std::size_t samplesInPast, std::span<Complex> spectrum) noexcept;
    /// Overlap-adds one block of each channel, starting at the next output sample.
    void synthesise(std::span<const Complex> left, std::span<const Complex> right) noexcept;

    /// Takes the next output samples, at most a block of them.
    void readOutput(float* left, float* right, std::size_t count) noexcept;
    /// Adds finished samples to the coming output, at most a block of them.
    void addOutput(std::size_t channel, std::span<const float> samples) noexcept;

    std::size_t blockSamples() const noexcept { return window.size(); }
    std::size_t interval() const noexcept { return hop; }
    std::size_t fftSamples() const noexcept { return time.size(); }
    std::size_t bands() const noexcept { return time.size() / 2; }
    std::size_t analysisLatency() const noexcept { return window.size() - windowPeak; }
    std::size_t synthesisLatency() const noexcept { return windowPeak; }

private:
    void designWindow(std::size_t blockSamples);
    void addWindowProducts() noexcept;
    void retireOutput(std::size_t count) noexcept;

    ShiftedRealFft fft;
    std::size_t hop = 0;
    std::vector<float> window;
    /// The block's time origin.
    std::size_t windowPeak = 0;

    std::array<std::vector<float>, channelCount> input;
    std::size_t inputPos = 0;
    std::array<std::vector<float>, channelCount> output;
    std::vector<float> windowProducts;
    std::size_t outputPos = 0;

    std::vector<float> block;
    std::vector<float> time;
};

} // namespace bt6::dsp
