/*
 * Works out per block how long the audio thread may wait for the worker. `arm` grants a budget of
 * blocks and requests a new measurement, which starts at the next `waitAllowanceMicros`. That call
 * detects bursts, updates the lead through `trackLead` and picks the longer of a short burst wait
 * and a wait paid for by the lead. `noteBlockEnd` must follow each block, as the gap between
 * blocks decides whether tracking goes on.
 */
#include "models/stemworker/LivePacer.h"

#include <algorithm>
#include <utility>

namespace bt6::kitsense {

namespace {

constexpr int armedBlocks = 250;
constexpr int burstHoldBlocks = 32;
constexpr int leastBlockForBurstWait = 256;
constexpr double longestBurstWaitMicros = 5000.0;
constexpr double longestPauseSeconds = 0.001;
constexpr double leastTrackedSeconds = 0.05;
constexpr double keptLeadSeconds = 0.025;
constexpr double notAhead = -1.0;

double secondsBetween(std::int64_t earlierNs, std::int64_t laterNs) noexcept
{
    return static_cast<double>(laterNs - earlierNs) / 1e9;
}

} // namespace

void LivePacer::arm() noexcept
{
    // Arming again refills the budget to 250 blocks but does not add to it.
    blocksThatMayWait = std::max(blocksThatMayWait, armedBlocks);
    burstHold = burstHoldBlocks;
    armed = true;
}

double LivePacer::trackLead(double blockSeconds, std::int64_t nowNs) noexcept
{
    const bool possible = maxWaitSeconds > 0.0 && blockSeconds > 0.0;
    if (std::exchange(armed, false)) {
        tracking = possible;
        trackingStartNs = nowNs;
        audioSeconds = 0.0;
        trackingStartCount += possible;
    } else {
        // A host that pauses between blocks is keeping time, not catching up.
        tracking = tracking && possible && blockEndNs &&
                   secondsBetween(*blockEndNs, nowNs) < std::min(blockSeconds * 0.25, longestPauseSeconds);
    }
    // Once lost, tracking stays off until `arm` is called again.
    if (!tracking)
        return notAhead;

    audioSecondsBeforeCall = std::exchange(audioSeconds, audioSeconds + blockSeconds);
    const double lead = audioSecondsBeforeCall - secondsBetween(trackingStartNs, nowNs);
    // The first block has no audio behind it and a lead of zero at best, so it is let through.
    tracking = audioSecondsBeforeCall <= 0.0 || lead > 0.0;
    return tracking ? lead : notAhead;
}

int LivePacer::waitAllowanceMicros(bool mayWait, int blockSamples, double sampleRate, std::int64_t backlog,
                                   std::int64_t nowNs) noexcept
{
    const bool timed = sampleRate > 0.0 && blockSamples > 0;
    // Calls closer than half a block's duration form a burst: for 512 samples at 48 kHz, less than
    // about 5.3 ms apart.
    const bool burst =
        lastCallNs && timed && 2 * (nowNs - *lastCallNs) < static_cast<std::int64_t>(blockSamples * 1e9 / sampleRate);
    lastCallNs = nowNs;

    // Runs before the early return below, so timing stays current through blocks that may not
    // wait.
    const double lead = trackLead(timed ? blockSamples / sampleRate : 0.0, nowNs);
    burstHold = burst ? burstHoldBlocks : std::max(burstHold - 1, 0);

    if (!mayWait || blocksThatMayWait <= 0)
        return 0;
    --blocksThatMayWait;

    int allowance = 0;
    // Half the block's duration, at most 5 ms: 256 samples at 48 kHz allow about 2.6 ms, while 512
    // reach the cap.
    if (timed && blockSamples >= leastBlockForBurstWait && (burst || (backlog > 0 && burstHold > 0)))
        allowance = static_cast<int>(std::min(blockSamples * 500000.0 / sampleRate, longestBurstWaitMicros));

    if (audioSecondsBeforeCall > leastTrackedSeconds && lead > keptLeadSeconds) {
        // Leaves 25 ms of the lead unspent: a lead of 40 ms allows about 15 ms, if
        // `maxWaitSeconds` permits.
        const auto longWait = static_cast<int>(std::min(lead - keptLeadSeconds, maxWaitSeconds) * 1e6);
        if (longWait > allowance) {
            ++longWaitCount;
            return longWait;
        }
    }
    return allowance;
}

} // namespace bt6::kitsense
