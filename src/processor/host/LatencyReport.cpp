/*
 * Works out the plug-in's latency, gives it to the host when it changes, and derives from it how
 * far captured audio lags. An atomic holds the last reported figure, and a flag marks a change
 * that the host has yet to hear of from the message thread.
 */
#include "processor/host/LatencyReport.h"

#include "core/log/Log.h"

namespace bt6 {

namespace {

constexpr double reaperBlocksAhead = 3.5;
constexpr double leastCaptureLatencySeconds = 0.094;
constexpr std::uint16_t latencyTrace = 0x0102;
constexpr int announceWaitMs = 1000;

bool onMessageThread()
{
    const auto* messages = juce::MessageManager::getInstanceWithoutCreating();
    return messages != nullptr && messages->isThisTheMessageThread();
}

} // namespace

void LatencyReport::refresh()
{
    const auto& ara = context.extensions.ara;
    // Before the engine is prepared, the look-ahead is that of the default rate.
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
    if (context.host.isVst3() && !onMessageThread())
        announcementQueued = true;
    log::trace(latencyTrace, {samples, previous, context.engine.hostPlaying(), reason});
}

void LatencyReport::awaitAnnouncement()
{
    // Taking the flag down lets one caller wait for each announcement. The message thread must not
    // wait, for it would block the very message it waits for.
    if (!announcementQueued.exchange(false) || onMessageThread())
        return;
    // Messages are handled in the order they were posted, so this one runs after the wrapper's.
    auto told = std::make_shared<juce::WaitableEvent>(true);
    juce::MessageManager::callAsync([told] { told->signal(); });
    // The wait can run out before the message is handled; the shared pointer keeps the event alive
    // until then.
    told->wait(announceWaitMs);
}

std::int64_t LatencyReport::hostRenderAhead() const noexcept
{
    // A block size of 512 gives 1792 samples.
    return context.host.isReaper ? static_cast<std::int64_t>(context.blockSize * reaperBlocksAhead) : 0;
}

std::int64_t LatencyReport::captureLatencySamples() const noexcept
{
    if (context.host.isStandalone())
        return samples();
    // At 48000 Hz the floor is about 4512 samples, so a sum of 2792 is raised to that.
    return std::max(samples() + hostRenderAhead(),
                    static_cast<std::int64_t>(leastCaptureLatencySeconds * context.usableSampleRate()));
}

} // namespace bt6
