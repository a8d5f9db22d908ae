#pragma once

#include "processor/export/StateTags.h"
#include "processor/standalone/Exporter.h"
#include "processor/standalone/FileLoader.h"
#include "processor/standalone/KitPass.h"
#include "processor/standalone/LanePasses.h"

#include <mutex>

namespace bt6 {

class TrackMapDriver;

/// The standalone program's work on one audio file: load it, analyse it, play it, export the result. In a plug-in it
/// refuses or does nothing. Message thread unless stated; it takes the state lock itself.
class StandaloneWorkflow {
public:
    struct Units {
        Loadout& loadout;
        StandaloneFilePlayer& player;
        KitPath& kitPath;
        TrackMapDriver& trackMap;
        PrepareRequest& deviceCalls;
    };

    explicit StandaloneWorkflow(const Units&);

    /// Empty when the load has begun; otherwise the reason, for the user.
    juce::String standaloneLoadFile(const juce::File&);
    void standaloneExport(const juce::File& destination, Exporter::Callback done);

    /// Stops the load, analysis or export that the user is waiting for.
    void cancelStandaloneJobs();

    StandaloneFileStatus standaloneFileStatus() const;

    /// The file that the player holds; none before any file and in a plug-in.
    juce::File loadedFile() const;

    /// Names the audio of the loaded file, which its hit edits belong to; empty before any file and in a plug-in.
    juce::String recordingIdentity() const;

    /// What the program found of its session as it started, which the editor shows once. A second finding is added to
    /// the first, under the first's title.
    void tellOfSession(const juce::String& title, const juce::String& body);

    /// `watcher` learns of each state that the instance gives out, before whoever asked for it stores it, as JUCE's
    /// window does when it closes; an empty one learns of none. In the standalone program only.
    void watchStatesGivenOut(std::function<void(const juce::MemoryBlock&)> watcher);
    void stateGivenOut(const juce::MemoryBlock& state) const;

    /// The settings with which the lane itself would detect, for an analysis of the whole track.
    map::AnalysisInput laneAnalysisInput(int lane) const { return session.laneAnalysisInput(lane); }

    /// @name The transport, which an export has to itself. Positions are in samples.
    /// @{
    void togglePlayback();
    void seek(std::int64_t position);
    /// @}

    /// Every tick.
    void poll();

    /// Any thread. Under the state lock, ahead of the engine's preparation.
    void deviceStarting(double sampleRate, int blockSize);
    /// Any thread.
    void deviceStopped();

    /// Tells the crash reporter what has changed of what the program is doing. Every tick, and when an export or an
    /// audio device starts or stops. Under the state lock.
    void publishStandaloneStateTags();

    /// Stops all jobs and waits for them.
    void shutDown();

private:
    void prepareWithoutDevice();

    FileSession session;
    ProcessorContext& context = session.context;
    FileLoader loader{session};
    LanePasses lanePasses{session};
    KitPass kitPass;
    Exporter exporter;

    void traceDeviceRun(bool started, double sampleRate, int blockSize);

    std::atomic<int> deviceStarts{0}, deviceStops{0}, deviceBlockSize{0};
    std::atomic<double> deviceRate{0.0};

    std::mutex tagMutex;
    std::optional<standalone::StateTagSnapshot> publishedTags; ///< under `tagMutex`; none before the first publish

    std::function<void(const juce::MemoryBlock&)> stateWatcher;
    SessionNotice sessionNotice; ///< under the state lock
};

} // namespace bt6
