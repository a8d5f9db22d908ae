#pragma once

#include "store/community/CommunityBackend.h"
#include "store/community/ShareRecords.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

namespace bt6::core::store::community {

/// Sends one set file to the community and waits until the service has decided: check, reserve, upload copy,
/// ticket, presigned PUT, complete, status polls. Every failure is a value of the outcome, and no upload copy is
/// left behind on any end. Worker thread (bt6-t29): it blocks for the whole share.
class SharePipeline {
public:
    using Progress = std::function<void(const ShareProgress&)>;
    /// Waits the milliseconds unless the cancel flag is set; false when it is.
    using Wait = std::function<bool(std::uint64_t milliseconds, const std::atomic<bool>* cancel)>;

    static ShareOutcome run(CommunityBackend& backend, const ShareJob& job, const std::string& stagingFolder,
        const Progress& progress, const std::atomic<bool>* cancel, const SharePolicy& policy,
        const Wait& wait = {});

    /// Sleeps in slices of at most 20 ms on a steady clock, answering false as soon as the flag is set.
    static bool waitSteadily(std::uint64_t milliseconds, const std::atomic<bool>* cancel);
};

} // namespace bt6::core::store::community
