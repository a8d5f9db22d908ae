#pragma once

#include <cstdint>
#include <span>

// The peak a stroke would have reached had the recording not clipped it. Any thread; nothing allocates.

namespace bt6::dsp {

/// The largest magnitude in [begin, end), as `peakAbsIn`; where that magnitude is held flat by clipping, the peak
/// read from the waveform's rise into the flat top and its fall out of it, at least 2 dB over the flat. Clipping
/// flattens a hot take's loudest strokes and none of its soft ones, so their flattened peaks alone would set the loud
/// strokes too close to the rest. Samples outside [begin, end) may lend the slopes at the edges of a flat top.
float peakBeforeClipping(std::span<const float> samples, std::int64_t begin, std::int64_t end) noexcept;

} // namespace bt6::dsp
