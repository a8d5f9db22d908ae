#include "processor/host/LatencyReport.h"

#include "core/log/Log.h"

namespace bt6 {

namespace {

constexpr double reaperBlocksAhead = 3.5;
constexpr double leastCaptureLatencySeconds = 0.094;
constexpr std::uint16_t latencyTrace = 0x0102;

} // namespace

void LatencyReport::refresh()
{
    const auto& ara = context.extensions.ara;
    const auto lookahead = context.engine.isPrepared() ? context.engine.latency()
                                                       : engine::lookaheadForRate(ProcessorContext::defaultSampleRate);
    report(ara && ara->hasZeroLatency() ? 0 : static_cast<int>(lookahead) + stemSamples, Reason::Refresh);
}

void LatencyReport::report(int samples, Reason reason)
{
    const int previous = reported.exchange(samples);
    if (samples == previous)
        return;
    context.plugin.setLatencySamples(samples);
    log::trace(latencyTrace, {samples, previous, context.engine.hostPlaying(), reason});
}

std::int64_t LatencyReport::hostRenderAhead() const noexcept
{
    return context.host.isReaper ? static_cast<std::int64_t>(context.blockSize * reaperBlocksAhead) : 0;
}

std::int64_t LatencyReport::captureLatencySamples() const noexcept
{
    if (context.host.isStandalone())
        return samples();
    return std::max(samples() + hostRenderAhead(),
                    static_cast<std::int64_t>(leastCaptureLatencySeconds * context.usableSampleRate()));
}

} // namespace bt6
