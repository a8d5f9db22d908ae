#pragma once

#include "format/Qub6File.h"
#include "format/audio/PayloadHead.h"

namespace bt6::fmt {

/// One audio chunk of an open file with its parsed head.
struct LocatedPayload {
    ChunkRef chunk;
    PayloadHead head;
    PayloadRange body; ///< What follows the head.
};

/// Where a sample's audio lies.
struct SampleRecord {
    std::uint64_t uid = 0;
    LocatedPayload audi;
    std::optional<LocatedPayload> audt;

    std::uint64_t headFrames() const { return audi.head.frames; }
    std::uint64_t frames() const { return headFrames() + (audt ? audt->head.frames : 0); }
};

/// Finds a sample's payloads and checks their heads against each other and against its entry.
Result<SampleRecord> indexSample(const Qub6File& file, const SmplEntry& entry);

} // namespace bt6::fmt
