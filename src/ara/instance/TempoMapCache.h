#pragma once

#include "ara/controller/TimingCache.h"
#include "ara/model/Document.h"
#include "midi/time/HostTimeMap.h"

#include <cstdint>

namespace bt6::ara {

/// The time map of the musical context that an instance plays against, kept until the context, its timing or the
/// rate changes.
///
/// Message thread.
class TempoMapCache {
public:
    /// From the timing of `context` at `sampleRate`; null without a context or two tempo entries. Rebuilt only when
    /// the context, the timing's generation or the rate differ from the last call.
    midi::HostTimeMap::Ptr mapFor(const MusicalContext* context, const TimingCache& timing, double sampleRate);

private:
    bool built = false;
    ObjectId contextId = noObject;
    std::uint64_t generation = 0;
    double rate = 0.0;
    midi::HostTimeMap::Ptr map;
};

} // namespace bt6::ara
