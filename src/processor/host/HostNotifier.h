#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <thread>

namespace bt6 {

/// Stands between the processor and the host's listeners, so that a batch of parameter writes does not reach the host
/// as gestures, which it would record as automation. It also tells the host when state that is no parameter has
/// changed.
class HostNotifier final : public juce::AudioProcessorListener {
public:
    /// While it lives, the host does not hear of this thread's parameter changes; the parameters' own listeners do.
    /// It may nest. If another thread holds the mute, it does nothing.
    class MuteScope {
    public:
        explicit MuteScope(HostNotifier& owner) noexcept;
        ~MuteScope();
        MuteScope(const MuteScope&) = delete;
        MuteScope& operator=(const MuteScope&) = delete;

    private:
        HostNotifier& notifier;
        bool outermost = false;
    };

    explicit HostNotifier(juce::AudioProcessor& owner);
    ~HostNotifier() override;

    void addHostListener(juce::AudioProcessorListener* listener) { listeners.addIfNotAlreadyThere(listener); }
    void removeHostListener(juce::AudioProcessorListener* listener) { listeners.removeFirstMatchingValue(listener); }

    /// Any thread. The host will be told that the project has changed; the bits only say why, in the log.
    void noteStateChanged(std::uint32_t reasonBits) noexcept { pendingReasons |= reasonBits; }

    /// Message thread. Gives the host the values that changed under a mute, without gestures.
    void announceMutedChanges();

    /// Message thread. Passes on the noted changes, at most once a second.
    void flushStateChanges(double nowMs);

private:
    void audioProcessorParameterChanged(juce::AudioProcessor*, int index, float value) override;
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails& details) override;
    void audioProcessorParameterChangeGestureBegin(juce::AudioProcessor*, int index) override;
    void audioProcessorParameterChangeGestureEnd(juce::AudioProcessor*, int index) override;

    bool isMuted() const noexcept { return muteOwner.load() == std::this_thread::get_id(); }
    void forEachListener(const auto& call);

    juce::AudioProcessor& plugin;
    juce::Array<juce::AudioProcessorListener*, juce::CriticalSection> listeners;

    std::atomic<std::thread::id> muteOwner;
    juce::Array<int, juce::CriticalSection> mutedParameters;

    std::atomic<std::uint32_t> pendingReasons{0};
    int flushCount = 0;
    double lastFlushMs = -1e9;
    double lastTraceMs = -1e9;
};

} // namespace bt6
