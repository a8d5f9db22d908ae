#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <pluginterfaces/base/funknown.h>

#include <atomic>
#include <optional>

namespace bt6 {

/// REAPER's extension of the host's application object. Of its functions only the first is needed, which looks up
/// the rest of REAPER's API by name. REAPER makes the objects, so the type may not lie in an unnamed namespace, where
/// the compiler would take it to have no implementation.
class ReaperHostApplication : public Steinberg::FUnknown {
public:
    virtual void* PLUGIN_API getReaperApi(Steinberg::FIDString name) = 0;
};

/// Functions of its own that REAPER lends a VST3 plug-in: whether it plays, where the sound lies that is being heard,
/// and which version it is. Other hosts have none.
class ReaperFunctions {
public:
    /// Takes both from the host's application object when it offers both, and otherwise keeps what it has.
    /// Null does nothing.
    void takeFrom(Steinberg::FUnknown* hostApplication);

    /// Message thread. The position in seconds of what is being heard, while REAPER plays.
    std::optional<double> heardSeconds() const;

    /// Any thread. Such as "7.09/linux-x86_64"; empty from another host.
    juce::String appVersion() const;

private:
    using PlayState = int (*)(void* project);
    using PlayPosition = double (*)(void* project);
    using AppVersion = const char* (*)();

    std::atomic<PlayState> playState{nullptr};
    std::atomic<PlayPosition> playPosition{nullptr};
    std::atomic<AppVersion> version{nullptr};
};

/// How the VST3 wrapper hands the host's application object to the instance: REAPER's functions are taken from it,
/// and the process holds the host's run loop (see HostRunLoopHold).
class ReaperVst3Extensions final : public juce::VST3ClientExtensions {
public:
    explicit ReaperVst3Extensions(ReaperFunctions& destination) : functions(destination) {}

    void setIHostApplication(Steinberg::FUnknown* hostApplication) override;

private:
    ReaperFunctions& functions;
};

} // namespace bt6
