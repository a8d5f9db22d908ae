#pragma once

#include "models/onset/OnsetLayout.h"
#include "weights/Checkpoint.h"

namespace bt6::weights {

/// Beside its tensors, an onset network's checkpoint holds these lists. Its sizes follow from the tensors' shapes.
namespace onsetSetting {
inline constexpr std::uint32_t planeMean = 100;
inline constexpr std::uint32_t planeScale = 101;
inline constexpr std::uint32_t thresholds = 102; ///< Per stem. The runtime adds 0.25 to that of the toms.
inline constexpr std::uint32_t convLookahead = 103;
} // namespace onsetSetting

/// Every tensor of a streaming layout, all zero; features as they come; thresholds of 0.5.
Checkpoint blankOnsetNet(const kitsense::OnsetLayout& layout);

/// A network made by hand, for tests: it reports a hit wherever the level of a stem peaks.
/// For a burst of a few milliseconds, that is the frame nearest to its middle. With frames of look-ahead it finds the
/// same hits and reports each that many frames later, as a trained network does.
Checkpoint levelPeakOnsetNet(int lookaheadFrames = 0);

/// The header text of `onsetSection`.
std::string onsetHeaderText(const Checkpoint& network);

/// An onset-network section. On its own it serves as a kit-sense payload.
fmt::Bytes onsetSection(const Checkpoint& network);
fmt::Bytes onsetSection(const Checkpoint& network, std::string_view headerText);

} // namespace bt6::weights
