/*
 * Listens to the processor and passes its calls on to a list of host listeners. Parameter changes
 * made by the muting thread are kept as indices instead, until `announceMutedChanges` sends them.
 * Changes of other state take a second path: their reason bits gather in an atomic, which
 * `flushStateChanges` empties at intervals.
 */
#include "processor/host/HostNotifier.h"

#include "core/log/Log.h"

namespace bt6 {

namespace {

constexpr double flushIntervalMs = 1000.0;
constexpr double traceIntervalMs = 30000.0;
constexpr std::uint16_t stateNoticeTrace = 0x0173;

} // namespace

HostNotifier::MuteScope::MuteScope(HostNotifier& owner) noexcept : notifier(owner)
{
    std::thread::id nobody;
    // Succeeds only while nobody holds the mute. A nested scope fails here, so its end leaves the
    // mute to the outer one.
    outermost = notifier.muteOwner.compare_exchange_strong(nobody, std::this_thread::get_id());
}

HostNotifier::MuteScope::~MuteScope()
{
    if (outermost)
        notifier.muteOwner = std::thread::id();
}

// The processor's own `addListener` leads back here, so the base class is named.
HostNotifier::HostNotifier(juce::AudioProcessor& owner) : plugin(owner)
{
    plugin.juce::AudioProcessor::addListener(this);
}

HostNotifier::~HostNotifier()
{
    plugin.juce::AudioProcessor::removeListener(this);
}

// As in JUCE, no lock is held during a call, so a listener may leave from inside one.
void HostNotifier::forEachListener(const auto& call)
{
    // Counts down and checks for null, since a listener that leaves during a call shortens the
    // list.
    for (int i = listeners.size(); --i >= 0;)
        if (auto* listener = listeners[i])
            call(*listener);
}

void HostNotifier::announceMutedChanges()
{
    decltype(mutedParameters) changed;
    // Empties the shared list in one step; changes muted from here on gather for the next call.
    changed.swapWith(mutedParameters);
    if (changed.isEmpty())
        return;

    // Sends the present value, so a parameter written many times goes out once. Under this
    // thread's own mute the indices would only land in the list again.
    for (const int index : changed)
        audioProcessorParameterChanged(&plugin, index, plugin.getParameters()[index]->getValue());
    if (plugin.wrapperType == juce::AudioProcessor::wrapperType_VST3)
        plugin.updateHostDisplay(ChangeDetails{}.withParameterInfoChanged(true));
}

void HostNotifier::flushStateChanges(double nowMs)
{
    // After a flush at 5000 ms, a change noted at 5400 stays pending until 6000. The first flush
    // need not wait, as the last one starts far in the past.
    if (pendingReasons == 0 || nowMs - lastFlushMs < flushIntervalMs)
        return;

    // Cleared before the host is told, so a reason noted during that call is kept for the next
    // flush.
    const auto reasons = pendingReasons.exchange(0);
    plugin.updateHostDisplay(ChangeDetails{}.withNonParameterStateChanged(true));
    lastFlushMs = nowMs;
    ++flushCount;

    if (nowMs - lastTraceMs >= traceIntervalMs) {
        // The count covers the flushes since the last trace; the reasons are those of this flush
        // alone.
        log::trace(stateNoticeTrace, {reasons, std::exchange(flushCount, 0)});
        lastTraceMs = nowMs;
    }
}

void HostNotifier::audioProcessorParameterChanged(juce::AudioProcessor* source, int index, float value)
{
    if (isMuted())
        mutedParameters.addIfNotAlreadyThere(index);
    else
        forEachListener([=](auto& listener) { listener.audioProcessorParameterChanged(source, index, value); });
}

void HostNotifier::audioProcessorChanged(juce::AudioProcessor* source, const ChangeDetails& details)
{
    forEachListener([&](auto& listener) { listener.audioProcessorChanged(source, details); });
}

void HostNotifier::audioProcessorParameterChangeGestureBegin(juce::AudioProcessor* source, int index)
{
    if (!isMuted())
        forEachListener([=](auto& listener) { listener.audioProcessorParameterChangeGestureBegin(source, index); });
}

void HostNotifier::audioProcessorParameterChangeGestureEnd(juce::AudioProcessor* source, int index)
{
    if (!isMuted())
        forEachListener([=](auto& listener) { listener.audioProcessorParameterChangeGestureEnd(source, index); });
}

} // namespace bt6
