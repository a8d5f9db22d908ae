/*
 * Turns the separator's configuration into the sizes the GPU code works with, and tells whether
 * the kernels can take them. Geometry::of() rejects nothing itself, so withinKernelBounds() has to
 * be asked before the result is used.
 */
#include "models/gpu/Geometry.h"

#include <algorithm>
#include <numeric>

namespace bt6::gpu {

namespace {

/// The time kernels keep the ring and the new frames of a band in one group's memory.
constexpr int maxAttendedFrames = 41;
constexpr int maxFramesPerRun = 7;

} // namespace

Geometry Geometry::of(const kitsense::SeparatorConfig& config)
{
    Geometry geometry;
    geometry.bands = config.bands;
    geometry.width = config.modelWidth;
    geometry.heads = config.heads;
    geometry.headSize = config.heads > 0 ? config.modelWidth / config.heads : 0;
    geometry.hidden = config.hiddenWidth();
    geometry.layers = config.layers;
    geometry.context = config.attentionFrames;
    geometry.ringFrames = config.attentionFrames - 1;
    // Context and new frames share the 41 places: a context of 30 leaves room for the full 7, one
    // of 38 for 3, and one of 41 for none, which withinKernelBounds() refuses.
    geometry.maxFrames = std::min(maxAttendedFrames - config.attentionFrames, maxFramesPerRun);
    geometry.binValues = config.binFeatures;
    geometry.bins = std::accumulate(config.bandWidths.begin(), config.bandWidths.end(), 0);
    geometry.stems = config.sources;
    geometry.channels = config.channels;
    geometry.taps = config.taps();
    geometry.filterLag = config.delayFrames;
    geometry.spectrumBins = config.bins;
    geometry.stemScalars = config.gainHead;
    geometry.bandSizes = config.bandWidths;
    geometry.bandOffsets = config.bandStarts;
    return geometry;
}

bool Geometry::withinKernelBounds() const noexcept
{
    // The product catches widths that the heads do not divide: 100 over 8 heads gives 12, and 8 *
    // 12 is only 96.
    return bands >= 1 && bands <= 64 && headSize >= 2 && headSize <= 32 && headSize % 2 == 0 &&
           heads * headSize == width && maxFrames >= 1 && heads <= 8;
}

} // namespace bt6::gpu
