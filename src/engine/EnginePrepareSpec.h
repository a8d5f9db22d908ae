#pragma once

#include "engine/Lookahead.h"
#include "engine/chain/DetectorConfig.h"

namespace bt6::engine {

struct EnginePrepareSpec {
    float sampleRate = 44100.0f;
    int blockSize = 4096; ///< the largest
    std::uint64_t seed = 1;
    bool offline = false;
    int streamCount = 1536;
    int stretcherCount = 8;         ///< for each chain
    std::uint64_t memoryBudget = 0; ///< the machine's memory in bytes; the sample cache takes a sixteenth at most
    std::optional<std::uint64_t> fixedStreamBudget; ///< the cache's size, in place of the planned one
    double resampleCost = 0.0;                      ///< see `StreamingPlan`

    DetectorConfig detectorConfig() const noexcept
    {
        return {sampleRate, blockSize, lookaheadForRate(sampleRate), stretcherCount};
    }
};

} // namespace bt6::engine
