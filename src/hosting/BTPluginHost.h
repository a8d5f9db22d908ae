#pragma once

#include "core/threads/Lifetime.h"
#include "hosting/MessageRendezvous.h"
#include "hosting/OutputMixer.h"
#include "hosting/PluginWindow.h"
#include "processor/Extensions.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace bt6 {

/// Hosts one instrument plug-in of another maker (VST3), which the hits play: it loads, prepares, saves and restores
/// it, shows its window and mixes its outputs. Instances are made, swapped and destroyed on the message thread; the
/// audio thread only borrows the current one (`OutputMixer`).
///
/// A saved plug-in that cannot be found when a session is restored stays as it was saved: its record is kept and
/// saved again unchanged, its name shown and its status flag raised, until it is loaded, replaced or removed.
class BTPluginHost final : public HostedInstrument, private juce::AudioProcessorListener {
public:
    /// What the loader is doing, in the second byte of `loaderState`.
    enum class LoaderState : std::uint8_t { Empty = 0, Loading = 1, Failed = 2, Loaded = 3 };

    /// The reasons that `poll` reports.
    enum ChangeBits : std::uint32_t { PluginChanged = 1u << 0, PluginParameterChanged = 1u << 1 };

    using Completion = std::function<void(const juce::String& error)>;

    BTPluginHost();
    ~BTPluginHost() override;

    /// Any thread. Elsewhere than on the message thread it posts the work there.
    void prepare(double sampleRate, int blockSize) override;
    engine::ConstStereoSpan render(std::span<const midi::MidiEvent> events, int frames) noexcept override;
    void decayMeters() noexcept override { mixer.decayMeters(); }
    /// Any thread.
    void setChannelGainDb(int channel, float gainDb) override { mixer.setGainDb(channel, gainDb); }
    /// Message thread.
    std::uint32_t poll() override { return pendingChanges.exchange(0); }
    /// Not the audio thread. Elsewhere than on the message thread it waits for the message thread to take the
    /// plug-in's state, and supplies the record it last had when the host goes first.
    state::HostedInstrumentState captureState(bool on) override;
    /// Not the audio thread. Elsewhere than on the message thread the record is applied there later, unless a newer
    /// one has come by then.
    void restoreState(const state::HostedInstrumentState&) override;

    /// @name Message thread.
    /// @{

    /// Loads the plug-in in place of the current one; `done` gets an empty text, or the reason why it failed, which
    /// also raises the status flag. A later load or restore makes an earlier one's result go unused.
    void loadAsync(const juce::PluginDescription&, Completion done);
    /// Removes the plug-in and forgets the saved one. The plug-in is silent and its window closed at once; it is
    /// deleted when the next one is installed, or with the host.
    void unload();

    /// Opens the plug-in's window, or brings it to the front when `toFront`. False without a plug-in.
    bool openEditorWindow(bool toFront);
    bool isEditorWindowOpen() const noexcept { return window != nullptr; }
    /// The component that the plug-in's window belongs with.
    void setOwnerComponent(juce::Component*);
    /// When `owner` is the current owner: forgets it and closes the plug-in's window, as an editor does when it goes.
    void releaseOwner(juce::Component* owner);

    /// The plug-in's name, or the saved plug-in's when it is missing; empty without either.
    juce::String pluginName() const;
    bool hasInstance() const noexcept { return instance != nullptr; }
    /// The saved plug-in's bundle was not found when the session was restored.
    bool pluginMissing() const noexcept { return missing; }
    juce::AudioPluginInstance* currentInstance() const noexcept { return instance.get(); }

    /// The instance's output channels, in channel order; empty without one.
    const std::vector<std::string>& outputNames() const noexcept { return names; }
    /// A `host::PairRole`; 0 for a channel that does not exist.
    std::uint8_t outputRole(int channel) const noexcept;
    int outputRoleCount() const noexcept { return static_cast<int>(roles.size()); }
    /// @}

    /// @name Any thread.
    /// @{
    float outputGain(int channel) const noexcept { return mixer.gainDb(channel); }
    void setOutputGain(int channel, float gainDb) noexcept { mixer.setGainDb(channel, gainDb); }
    float outputLevel(int channel) const noexcept { return mixer.level(channel); }
    /// The plug-in is missing or failed to load.
    bool statusFlag() const noexcept { return trouble.load(); }
    /// A valid flag in the low byte and a `LoaderState` in the second.
    std::uint32_t loaderState() const noexcept { return 1u | static_cast<std::uint32_t>(loader.load()) << 8; }
    /// @}

    /// Message thread. After a load, an unload or a restore changed the plug-in.
    std::function<void()> onChange;

    /// The callbacks of the messages that the host posts to itself, with the checks that let a late one pass.
    /// Message thread.
    /// @{
    void onBuildReadyMessage(std::uint64_t build, std::unique_ptr<juce::AudioPluginInstance>,
                             const juce::PluginDescription&, const juce::String& error);
    void onStateReadyMessage(std::uint64_t generation);
    /// @}

private:
    struct PendingBuild {
        std::uint64_t build = 0;
        Completion done;
        std::optional<state::HostedInstrumentState> restoring; ///< the record whose plug-in this is
    };

    void requestBuild(const juce::PluginDescription&, Completion, std::optional<state::HostedInstrumentState>);
    void install(std::unique_ptr<juce::AudioPluginInstance>, const juce::PluginDescription&);
    void prepareInstance();
    void applyRecord(const state::HostedInstrumentState&);
    void keepMissing(const state::HostedInstrumentState&);
    state::HostedInstrumentState describe(bool on);
    state::HostedInstrumentState describeNow(bool on);
    void closeWindow();
    void changed(std::uint32_t bits);
    void setLoader(LoaderState state) noexcept { loader.store(state); }

    /// Any thread. The plug-in calls them from wherever its values change.
    void audioProcessorParameterChanged(juce::AudioProcessor*, int, float) override;
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override;

    juce::AudioPluginFormatManager formats;
    std::unique_ptr<juce::AudioPluginInstance> instance;
    /// The plug-in that the user removed. JUCE serves our plug-ins' editors through one run loop, which lives as long
    /// as a plug-in of ours does, and a turn of our message loop collects the callbacks that it will make before it
    /// makes them: deleting the last plug-in in such a turn, as the user's click does, would let the run loop go
    /// before a callback collected for it. So the removed plug-in waits for the next, or for the host's end.
    std::unique_ptr<juce::AudioPluginInstance> removed;
    juce::PluginDescription description;
    OutputMixer mixer;
    std::unique_ptr<PluginWindow> window;
    juce::Component::SafePointer<juce::Component> owner;
    std::vector<std::string> names;
    std::vector<std::uint8_t> roles;
    state::HostedInstrumentState kept; ///< what a missing plug-in was saved as
    bool missing = false;
    double sampleRate = 44100.0;
    int blockFrames = 512;

    std::mutex mutex; ///< over what other threads hand over
    PendingBuild pending;
    std::uint64_t builds = 0;
    std::uint64_t generation = 0;
    std::optional<state::HostedInstrumentState> queuedRecord;
    state::HostedInstrumentState lastDescribed; ///< what a waiting save gets when the host goes first

    std::atomic<bool> trouble{false};
    std::atomic<LoaderState> loader{LoaderState::Empty};
    std::atomic<std::uint32_t> pendingChanges{0};
    std::atomic<std::uint64_t> preparations{0};
    MessageRendezvous rendezvous;
    core::Lifetime lifetime;
};

} // namespace bt6
