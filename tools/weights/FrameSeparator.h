#pragma once

#include "weights/Checkpoint.h"

namespace bt6::weights {

/// A frame separator is the network of tools/training/separator.py. It has one token per frame where the standard
/// shape has one per band, and reads levels where that reads raw bins, so a few cores can train it in an hour.
///
/// Its checkpoint has the final norm and the blocks from layer 1 on under their standard ids, and these besides.
namespace frameTensor {
inline constexpr std::uint32_t embedding = 16; ///< With a bias: 254 values from seven features of each band.
inline constexpr std::uint32_t maskHead = 18;  ///< With a bias: the logits of each stem's masks, in lane order.
inline constexpr std::uint32_t maskOfBin = 20;
} // namespace frameTensor

/// A separator of the standard shape that computes the same. Fixed weights in its first blocks measure the bands and
/// hand every band the whole frame's token. Its seventh output is what the six masks leave, so the outputs add up to
/// the input.
Checkpoint expandFrameSeparator(Checkpoint trained);

} // namespace bt6::weights
