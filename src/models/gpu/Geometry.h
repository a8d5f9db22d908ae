#pragma once

#include "models/separator/SeparatorConfig.h"

#include <vector>

namespace bt6::gpu {

/// The separation network's shape as the GPU kernels see it.
struct Geometry {
    int bands = 0;      ///< B
    int width = 0;      ///< D
    int heads = 0;      ///< H
    int headSize = 0;   ///< hd = D / H
    int hidden = 0;     ///< F, the feed-forward width
    int layers = 0;     ///< L
    int context = 0;    ///< C, frames that a frame attends to, itself included
    int ringFrames = 0; ///< C - 1 past frames kept per layer
    int maxFrames = 0;  ///< Nmax, the most frames of one run

    int binValues = 0;  ///< V, values per bin from which the filter and the gains are made
    int bins = 0;       ///< E, the bins that the bands cover
    int stems = 0;      ///< S
    int channels = 0;   ///< Ch
    int taps = 0;       ///< K
    int filterLag = 0;  ///< Frames by which a separated frame lags the newest mixture frame
    int spectrumBins = 0; ///< Bins of the spectra that the filters apply to
    bool stemScalars = false;
    std::vector<int> bandSizes;
    std::vector<int> bandOffsets;

    static Geometry of(const kitsense::SeparatorConfig& config);

    /// What the kernels were written for: B in 1..64, an even head size in 2..32, at most 8 heads that fill the
    /// width, and at least one frame per run.
    bool withinKernelBounds() const noexcept;

    /// K * Ch * S * 2: a complex coefficient for each tap, stem and channel.
    int filterValues() const noexcept { return taps * channels * stems * 2; }
    /// W: the filter values and, with stem scalars, one gain per stem.
    int decodeWidth() const noexcept { return filterValues() + (stemScalars ? stems : 0); }
    /// Mixture frames that the filters keep from one run to the next.
    int historyFrames() const noexcept { return filterLag + taps - 1; }
};

} // namespace bt6::gpu
