#pragma once

#include "core/Clock.h"
#include "core/threads/LazyThreadPool.h"
#include "core/threads/Lifetime.h"
#include "core/threads/TripleBuffer.h"
#include "engine/DrumEngine.h"
#include "engine/audition/OriginalAuditionCache.h"
#include "engine/params/ParamCompiler.h"
#include "library/reverb/LaneReverbSources.h"
#include "library/settings/UiSettings.h"
#include "map/MapSession.h"
#include "params/InputMode.h"
#include "params/host/ParameterTree.h"
#include "processor/Extensions.h"
#include "processor/host/HostFacts.h"
#include "processor/host/HostNotifier.h"
#include "processor/host/ParameterChangeSignal.h"
#include "state/SessionState.h"

namespace bt6 {

/// What the units of one plug-in instance share. It is built before them and outlives them all.
///
/// Two locks order the threads. `stateLock` is for everything but the audio thread: the timer, the editor, a finished
/// load and the host's prepare, save and restore all take it. `audioLock()` is held around every block, so taking it
/// holds the audio out. Whoever needs both takes `stateLock` first. Both may be entered again by their holder.
struct ProcessorContext {
    static constexpr double defaultSampleRate = 44100.0;

    ProcessorContext(juce::AudioProcessor& owner, Extensions given, const core::Clock& timeSource);

    /// @name Any thread.
    /// @{
    params::InputMode inputMode() const noexcept { return params::inputModeFromValue(inputModeValue); }
    bool isKitInputMode() const noexcept { return inputMode() == params::InputMode::Kit; }
    bool isAraBound() const noexcept { return extensions.ara && extensions.ara->isBound(); }
    /// Neither the standalone program nor bound to a host's document: the track is known only as it is played.
    bool isPlainPlugin() const noexcept { return !host.isStandalone() && !isAraBound(); }
    /// The host's bounce or the standalone program's export.
    bool isRenderingOffline() const noexcept { return plugin.isNonRealtime() || renderingFile; }
    /// The session rate where it divides or sizes.
    double usableSampleRate() const noexcept { return sampleRate > 0.0 ? sampleRate.load() : defaultSampleRate; }
    const juce::CriticalSection& audioLock() const noexcept { return plugin.getCallbackLock(); }
    /// Tells this instance's lines in the log from the others'.
    std::uintptr_t instanceNumber() const noexcept { return reinterpret_cast<std::uintptr_t>(&plugin); }
    /// @}

    /// Not the audio thread. The audio thread may read the result. The parameter must exist.
    const std::atomic<float>& rawValue(std::string_view id) const;

    /// Not the audio thread. A lane parameter's plain value.
    float laneValue(int lane, std::string_view suffix) const;

    /// Not the audio thread. Runs `call` on the message thread, under `stateLock`, unless the instance has
    /// gone.
    void postLocked(std::function<void()> call);

    /// Under `stateLock`. Hands the retained note map to the audio thread.
    void publishNoteMap() { noteMapMailbox.publish(retainedState.noteMap.map); }

    juce::AudioProcessor& plugin;
    const core::Clock& clock;
    const HostFacts host;
    const Extensions extensions;
    HostNotifier notifier;
    ui::UiSettings userSettings;

    params::ParameterTree parameters;
    const std::shared_ptr<engine::EventBus> eventBus = engine::EventBus::shared();
    engine::DrumEngine engine;
    engine::ParamCompiler compiler;
    ParameterChangeSignal compilerSignal{parameters, compiler};
    OriginalAuditionCache auditionCache;
    core::TripleBuffer<midi::NoteMap> noteMapMailbox;

    juce::CriticalSection stateLock;
    state::SessionState retainedState;  ///< under `stateLock`
    reverb::LaneReverbSources reverbs;  ///< under `stateLock`
    map::MapSession map{engine, clock}; ///< under `stateLock`
    std::uint32_t restoreCount = 0;     ///< under `stateLock`; how often the whole state has been replaced
    std::string libraryViewModeText;    ///< message thread; the library view mode that the last editor left

    std::atomic<double> sampleRate{defaultSampleRate};
    std::atomic<int> blockSize{0};   ///< 0 until the first preparation, then at least 16
    std::atomic<int> currentLane{0}; ///< the one lane that is heard outside kit mode
    std::atomic<double> standaloneBpm{120.0};
    std::atomic<bool> renderingFile{false}; ///< the standalone program renders faster than real time
    /// The lanes hold Kit mode's sets: the family that the last mode taken in set them up for, which the parameter
    /// leads by up to a tick.
    std::atomic<bool> lanesHoldKit{false};

    /// Both end before any unit goes, so neither a posted call nor a job meets a unit that is gone.
    core::Lifetime lifetime;
    LazyThreadPool loadPool{"Brontal6 Qub Load"};
    LazyThreadPool finishPool{"Brontal6 Finish", juce::Thread::Priority::low};
    /// Writes the set editor's unsaved work; it outlives the editor's window, so that closing it loses nothing.
    LazyThreadPool unsavedPool{"Brontal6 Unsaved Work"};

private:
    const std::atomic<float>& inputModeValue;
};

} // namespace bt6
