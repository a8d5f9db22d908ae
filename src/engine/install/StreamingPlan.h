#pragma once

#include <cstdint>
#include <span>

namespace bt6::stream {
class SampleSource;
}

namespace bt6::engine {

/// How much of the installed samples' tails the streamer should keep ready converted to the engine's rate.
struct StreamingPlan {
    std::uint64_t tailBytes = 0; ///< that need converting
    std::uint64_t totalBytes = 0;
    std::uint64_t residentBytes = 0;
    double burstSeconds = 0.0; ///< to convert the tails of eight voices that start together
    std::uint64_t cacheBytes = 0;

    /// `resampleCost` is in nanoseconds for each output sample and tap; when it is not above 0 it is measured.
    /// `memoryBytes` is the machine's, or 0 for unknown.
    static StreamingPlan of(std::span<const stream::SampleSource* const> sources, double resampleCost,
                            std::uint64_t memoryBytes);
};

/// The resampler's cost on this machine. The first call in a process measures it, which takes a moment.
double calibrateResampler();

} // namespace bt6::engine
