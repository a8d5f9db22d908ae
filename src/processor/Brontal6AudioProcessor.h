#pragma once

#include "processor/ProcessorContext.h"
#include "processor/host/PreparedSetting.h"

namespace bt6 {

class BlockRenderer;
class BlockRoad;
class Diagnostics;
class HostTimeline;
class HostTransport;
class KitDetectionWatch;
class KitPath;
class KitSupervisor;
class LaneClips;
class LaneOutputs;
class HostModeArrival;
class LatencyReport;
class PrepareRequest;
class ReaperVst3Extensions;
class StandaloneFilePlayer;
class StandaloneWorkflow;
class StateKeeper;
class TelemetryLink;
class TomSplitFitter;
class TrackMapDriver;
struct AudioProbes;
struct Loadout;

namespace core {
class ImportRunner;
class LibraryIndexHub;
} // namespace core

namespace lib {
class PreviewPlayer;
}

/// One plug-in instance. It answers the host and keeps the order in which its units are prepared and polled; the work
/// is theirs. The editor reaches them through the accessors, and holds `context().stateLock` while it changes state.
class Brontal6AudioProcessor final : public juce::AudioProcessor, private juce::Timer {
public:
    explicit Brontal6AudioProcessor(Extensions extensions = {}, const core::Clock& clock = core::systemClock());
    ~Brontal6AudioProcessor() override;

    ProcessorContext& context() noexcept { return shared; }
    LatencyReport& latency() noexcept { return *latencyReport; }
    HostModeArrival& modeArrival() noexcept { return *hostModeArrival; }
    HostTransport& transport() noexcept { return *hostTransport; }
    HostTimeline& timeline() noexcept { return *hostTimeline; }
    StandaloneFilePlayer& filePlayer() noexcept { return *player; }
    lib::PreviewPlayer& previewPlayer() noexcept { return *preview; }
    BlockRenderer& renderer() noexcept { return *blockRenderer; }
    BlockRoad& road() noexcept { return *blockRoad; }
    KitSupervisor& kit() noexcept { return *kitSupervisor; }
    TrackMapDriver& trackMap() noexcept { return *mapDriver; }
    LaneClips& clips() noexcept { return *laneClips; }
    TomSplitFitter& tomSplits() noexcept { return *tomFitter; }
    KitDetectionWatch& kitDetection() noexcept { return *kitDetectionWatch; }
    AudioProbes& probes() noexcept { return *audioProbes; }
    Loadout& loadout() noexcept { return *laneLoadout; }
    StateKeeper& stateKeeper() noexcept { return *keeper; }
    StandaloneWorkflow& standalone() noexcept { return *fileWorkflow; }
    PrepareRequest& prepareRequest() noexcept { return *deferredPrepare; }
    const std::shared_ptr<core::LibraryIndexHub>& libraryHub() const noexcept { return hub; }
    core::ImportRunner& importRunner() noexcept { return *importer; }

    /// Message thread. Its duties, which JUCE runs every 33 ms.
    void timerCallback() override;

    /// Message thread. The editor's, once it is made.
    void noteHostAtEditorOpen();

    /// Not the audio thread.
    void prepareToPlay(double sampleRate, int maximumBlockSize) override;
    void releaseResources() override;
    /// Any thread. A VST3 host resets from its message thread or its audio thread; the reset is only noted, for the
    /// prepare that may follow.
    void reset() override;
    /// Audio thread. The caller holds the callback lock, as JUCE's wrappers do.
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void processBlockBypassed(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using AudioProcessor::processBlock;
    using AudioProcessor::processBlockBypassed;
    bool isBusesLayoutSupported(const BusesLayout& layout) const override;

    /// Not the audio thread.
    void getStateInformation(juce::MemoryBlock& destination) override;
    void setStateInformation(const void* data, int size) override;

    const juce::String getName() const override { return "Brontal 6"; }
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return true; }
    bool hasEditor() const override { return shared.extensions.createEditor != nullptr; }
    /// Message thread.
    juce::AudioProcessorEditor* createEditor() override;

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram(int) override {}
    const juce::String getProgramName(int) override { return "Default"; }
    void changeProgramName(int, const juce::String&) override {}

    juce::VST3ClientExtensions* getVST3ClientExtensions() override;

    void addListener(juce::AudioProcessorListener* listener) override { shared.notifier.addHostListener(listener); }
    void removeListener(juce::AudioProcessorListener* listener) override
    {
        shared.notifier.removeHostListener(listener);
    }

private:
    static BusesProperties makeBusesProperties();

    bool playsOnThrough(const PreparedSetting& setting) const;
    void goOnPlaying();
    void prepareAfresh(const PreparedSetting& setting);
    void noteBlock() noexcept;
    void prepareEngine();
    void prepareLanes();
    void prepareBlockPath();
    void pollExtensions();
    void clearStalePlaying();

    ProcessorContext shared;
    /// Goes after every unit, which ends the instance's teardown in the process's telemetry.
    std::unique_ptr<TelemetryLink> telemetryLink;

    // Shared by all instances. They are held here so that a scan or an import goes on when the editor closes.
    std::shared_ptr<core::ImportRunner> importer;
    std::shared_ptr<core::LibraryIndexHub> hub;

    // In the order of construction: a unit refers only to those above it.
    std::unique_ptr<PrepareRequest> deferredPrepare;
    std::unique_ptr<LatencyReport> latencyReport;
    std::unique_ptr<HostModeArrival> hostModeArrival;
    std::unique_ptr<HostTransport> hostTransport;
    std::unique_ptr<HostTimeline> hostTimeline;
    std::unique_ptr<StandaloneFilePlayer> player;
    std::unique_ptr<lib::PreviewPlayer> preview;
    std::unique_ptr<AudioProbes> audioProbes;
    std::unique_ptr<LaneOutputs> laneOutputs;
    std::unique_ptr<KitPath> kitPath;
    std::unique_ptr<KitSupervisor> kitSupervisor;
    std::unique_ptr<BlockRenderer> blockRenderer;
    std::unique_ptr<BlockRoad> blockRoad;
    std::unique_ptr<TrackMapDriver> mapDriver;
    std::unique_ptr<LaneClips> laneClips;
    std::unique_ptr<TomSplitFitter> tomFitter;
    std::unique_ptr<KitDetectionWatch> kitDetectionWatch;
    std::unique_ptr<Diagnostics> diagnostics;
    std::unique_ptr<Loadout> laneLoadout;
    std::unique_ptr<StateKeeper> keeper;
    std::unique_ptr<StandaloneWorkflow> fileWorkflow;

    std::unique_ptr<ReaperVst3Extensions> vst3Extensions;
    mutable std::atomic<int> refusedLayouts{0};
    PreparedSetting preparedFor; ///< message thread, under the state lock
    std::atomic<bool> resetSinceBlock{false};
};

} // namespace bt6
