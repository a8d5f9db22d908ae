#pragma once

#include "models/separator/SeparatorConfig.h"
#include "weights/Checkpoint.h"

namespace bt6::weights {

/// The sigmoid of this is 1 in single precision, and of its negative next to nothing.
inline constexpr float certainLogit = 30.0f;

/// Every tensor of the configuration: a periodic Hann window, norm gains of 1, and zeros for the rest, which makes
/// each layer the identity.
Checkpoint blankSeparator(const kitsense::SeparatorConfig& config);

/// Sends each bin, whole, to one stem, so the stems add up to the input exactly:
/// kick below 130 Hz, toms to 400 Hz, snare to 3 kHz, ride to 5 kHz, crash to 7.5 kHz, hi-hat above.
Checkpoint fixedSplitSeparator();

/// The stem, in lane order, to which `fixedSplitSeparator` gives a frequency.
int fixedSplitStemOf(double hz) noexcept;

/// Expands a smaller network into the standard shape, so that it computes the same.
///
/// Its width divides the standard one, and its channels are repeated, which leaves every norm's statistics as they
/// were. It may have fewer layers, heads (of the standard width), hidden values and bin features. Whatever it lacks
/// stays blank, the window included; the runtime skips halves of blocks that are blank.
Checkpoint widenSeparator(const Checkpoint& narrow);

/// The worker's spectra and seven stereo outputs around a network small enough for a software GPU.
kitsense::SeparatorConfig smallSeparator();

/// Weights of about the size that training starts from, the same for the same seed.
Checkpoint randomSeparator(const kitsense::SeparatorConfig& config, std::uint32_t seed);

/// Adds noise to every tensor, scaled down for those with long rows.
void perturb(Checkpoint& checkpoint, std::uint32_t seed);

} // namespace bt6::weights
