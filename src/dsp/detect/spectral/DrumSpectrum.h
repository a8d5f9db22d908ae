#pragma once

#include "dsp/detect/spectral/StrokeBands.h"

#include <cstdint>

namespace bt6::dsp {

/// The drum that a lane plays, where its spread over the bands tells it from the other drums.
enum class LaneDrum : std::uint8_t { Unknown, Kick, Hat };

/// The drum of one of the six lanes (`core::Lane`). A tom may add at 60 Hz as much as a kick or as little as a snare,
/// and the cymbals ring as a hi-hat does, so their lanes are left unknown; so is a snare's, whose lane may carry
/// another drum's part, a tom's or a kick's.
LaneDrum drumOfLane(int lane) noexcept;

/// Whether what a candidate adds over the bands of `StrokeBands` is spread as a stroke of `drum` spreads it, before
/// the lane has learned that from strokes of its own. In its first 20 ms a kick adds a quarter or more of its energy
/// at 60 Hz, where a snare adds an eighth at most and a hi-hat next to nothing; a hi-hat adds nine tenths or more from
/// 400 Hz up, where a snare adds at most three quarters. True where the drum is unknown or the candidate adds nothing.
bool addsAsDrum(LaneDrum drum, const StrokeBands::Measure& candidate) noexcept;

} // namespace bt6::dsp
