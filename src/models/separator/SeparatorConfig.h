#pragma once

#include <algorithm>
#include <span>
#include <vector>

namespace bt6::kitsense {

/// The shape of the separation network and of the short-time spectrum that it works on.
/// It describes no usable model until it has bands and sources.
struct SeparatorConfig {
    int channels = 2;
    int fftSize = 4096;
    int hopSize = 1024;
    int bins = 2049;
    int modelWidth = 256; ///< Values per band and frame inside the network.
    int layers = 10;
    int heads = 8;
    int feedForwardFactor = 4;
    int binFeatures = 24;     ///< Values per bin from which the filter and the gains are made.
    int attentionFrames = 32; ///< Frames that a frame attends to, itself included.
    int filterTaps = 5;
    bool gainHead = true;
    int delayFrames = 4; ///< The filter computed at one frame gives the output of this many frames earlier.
    int bands = 64;
    std::vector<int> bandWidths;
    std::vector<int> bandStarts;
    int sources = 0;

    /// The shape of every model in a weights container.
    static SeparatorConfig standard();

    /// Sets the bands side by side from bin 0.
    void setBands(std::span<const int> widths);

    int headWidth() const noexcept { return modelWidth / heads; }
    int hiddenWidth() const noexcept { return modelWidth * feedForwardFactor; }
    int taps() const noexcept { return std::max(1, filterTaps); }
    /// Real and imaginary parts of every channel, for each bin of the band.
    int bandInputs(int band) const noexcept { return 2 * channels * bandWidths[static_cast<std::size_t>(band)]; }
    int bandOutputs(int band) const noexcept { return binFeatures * bandWidths[static_cast<std::size_t>(band)]; }
    /// Per bin: a complex coefficient for each tap, source and channel, in that order.
    int filterValues() const noexcept { return taps() * sources * channels * 2; }
    /// The output never lags the input by this much.
    int delaySamples() const noexcept { return (delayFrames + 2) * hopSize + fftSize / 2; }
};

} // namespace bt6::kitsense
