/*
 * Collects relaxed-purpose totals as independent atomics, which threads can add to and read
 * without a lock.
 */
#pragma once

#include <atomic>
#include <cstdint>

namespace bt6::engine {

/// The sample streamer's running totals, for the diagnostics.
/// Any thread.
struct StreamerCounters {
    void clear() noexcept
    {
        for (auto* counter : {&streamsRefused, &requestsRefused, &staleRequests, &sourceReads, &sourceFailures,
                              &framesProduced, &framesWritten, &cacheHits, &chunksWarmed, &framesWarmed})
            *counter = 0;
        // Set apart because its type differs from the others'. The counters are cleared one after
        // another, so concurrent counting may show in some of them.
        activeStreams = 0;
    }

    std::atomic<std::uint64_t> streamsRefused, requestsRefused, staleRequests;
    std::atomic<std::uint64_t> sourceReads, sourceFailures, framesProduced, framesWritten;
    std::atomic<std::uint64_t> cacheHits, chunksWarmed, framesWarmed;
    std::atomic<int> activeStreams;
};

} // namespace bt6::engine
