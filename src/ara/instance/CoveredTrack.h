#pragma once

#include "ara/model/ObjectId.h"

#include <cstdint>

namespace bt6::ara {

/// One track that an instance covers, with the host's order of it.
struct CoveredTrack {
    TrackIdentity track = noTrack;
    std::int64_t orderIndex = 0;
};

} // namespace bt6::ara
