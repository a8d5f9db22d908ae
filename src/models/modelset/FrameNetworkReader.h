#pragma once

#include "models/ShuffleStream.h"
#include "models/lanemodel/FrameNetwork.h"
#include "models/modelset/SectionReader.h"

namespace bt6::kitsense::kitmodels {

/// Reads and checks a model set's frame network, and shuffles the columns of its larger matrices.
FrameNetwork readFrameNetwork(SectionReader& in, ShuffleStream& random);

} // namespace bt6::kitsense::kitmodels
