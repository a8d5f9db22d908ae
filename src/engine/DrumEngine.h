#pragma once

#include "core/threads/ThreadCheck.h"
#include "core/threads/TripleBuffer.h"
#include "engine/InputGuard.h"
#include "engine/capture/CaptureFeed.h"
#include "engine/hits/MidiTrigger.h"
#include "engine/install/InstrumentRack.h"
#include "engine/plan/SegmentPlan.h"
#include "engine/status/HitTimeline.h"

namespace bt6::engine {

/// The real-time drum engine of one plug-in instance: drum audio and MIDI in, replacement drums out.
///
/// Its operations fall into three groups. Those of the audio thread may also be called by a thread that holds the
/// audio lock; they neither allocate nor lock. Those not of the audio thread take the locks that they need. The rest
/// say that any thread may call them. It takes some megabytes: keep it off the stack.
class DrumEngine {
public:
    DrumEngine();
    ~DrumEngine();

    /// @name Not the audio thread. Set-up
    /// @{

    /// Before any other thread uses the engine.
    void setAudioLockHook(AudioLockHook hook) { audioLock = std::move(hook); }

    /// For a new rate or block size. Instruments, parameters and the choice of tracker stay; impulse responses do not.
    void prepare(const EnginePrepareSpec& spec);

    /// Live mode takes `liveLookaheadForRate` and the envelope trigger; the others `lookaheadForRate` and not.
    void prepareAll(std::int64_t lookahead, bool useEnvelopeTrigger);
    /// The same unless the host plays, which it would interrupt; false then.
    bool prepareAllIfStopped(std::int64_t lookahead, bool useEnvelopeTrigger);

    /// Null leaves the instance on its own. The bus must outlive the engine.
    void attachBus(EventBus* bus, std::uint32_t instanceId);

    /// The defaults before the first preparation.
    EnginePrepareSpec preparedSpec() const { return rack.preparedSpec().value_or(EnginePrepareSpec{}); }
    /// @}

    /// @name Not the audio thread. Instruments
    /// Null empties a place. Each exchange returns the instrument that was there, which the caller may keep or drop:
    /// the engine holds on to it for as long as it has to. A lane or slot that does not exist hands the new one back.
    /// Called without the audio lock, they hold the audio thread out only for the exchange of pointers.
    /// @{
    InstrumentPtr exchangeLaneInstrument(int lane, InstrumentPtr instrument);
    InstrumentPtr exchangeSlotInstrument(int lane, int slot, InstrumentPtr instrument);
    void moveSlotInstrument(int fromLane, int fromSlot, int toLane, int toSlot);
    InstrumentPtr laneInstrument(int lane) const { return rack.at(lane, InstrumentRack::mainSlot); }
    InstrumentPtr slotInstrument(int lane, int slot) const
    {
        return core::isStackSlot(slot) ? rack.at(lane, slot) : nullptr;
    }

    /// Does the slow part of an exchange ahead of it, for a caller that will then hold the audio lock.
    void warmDetectorSnapshot(const Instrument& instrument) const;

    /// Call it regularly. Frees what was replaced some blocks ago, and returns how many objects that was.
    int reclaimRetired() { return rack.reclaimRetired(); }
    /// @}

    /// @name Not the audio thread. The track map; null removes.
    /// @{
    void installMapSnapshot(std::shared_ptr<const map::TriggerPlan> plan)
    {
        mapSnapshot.install(std::move(plan), retired);
    }
    std::shared_ptr<const map::TriggerPlan> currentMapSnapshot() const { return mapSnapshot.share(); }
    /// The only places of the timeline at which planned hits play.
    void installHitWindows(std::shared_ptr<const core::RangeSet> windows)
    {
        hitWindows.install(std::move(windows), retired);
    }
    void installCaptureTargets(int lane, std::shared_ptr<const CaptureTargets> targets);
    /// @}

    /// @name Not the audio thread. Reverb and morph, ignored before the first preparation.
    /// @{

    /// At the engine's rate; null for none.
    void loadImpulse(int lane, const reverb::ResampledIr* impulse);
    void setMorphBank(int lane, std::shared_ptr<const reverb::ResampledMorphBank> morphBank);
    /// The share of the impulse in use, 0..1, and the morph's variation from 0. Cheap when nothing changed.
    void setReverbControls(int lane, float size, int morphVariation);
    /// @}

    /// @name Not the audio thread. Transport
    /// @{

    /// Returns once the block that is being rendered, if any, is done.
    void awaitBlockEnd() const { const std::lock_guard audio(audioLock); }

    /// As if the host had stopped. True when it had been playing.
    bool resetTransport();
    /// The same, but only if the host claims to play and `isCallbackIdle` holds with the audio thread held out.
    bool clearStalePlaying(const std::function<bool()>& isCallbackIdle);

    /// Between the two the lanes start from silence and choose their samples as if they had never played, so that an
    /// export is the same each time. Afterwards they go on as they were.
    void beginExport();
    void endExport();
    /// @}

    /// @name Message thread. Live mode's history and the kit model
    /// @{
    void setHitHistoryEnabled(bool on, double nowMs);
    /// With `live`, the timeline scrolls on by the clock while no audio comes. True when it changed.
    bool updateHitTimeline(double nowMs, bool live = false);
    const HitTimeline& hitTimeline() const noexcept { return timeline; }

    kitsense::KitSenseEngine& kitSense() noexcept { return bank.kit.model; }
    void setKitInference(bool kitInput) { kitSense().setStreaming(kitInput); }
    bool kitInferenceActive() const noexcept { return bank.kit.model.isStreaming(); }
    /// @}

    /// @name Audio thread. Before a block
    /// @{
    void publishParams(const EngineParamBlock& params) noexcept { paramBlocks.publish(params); }
    void setOffline(bool offline) noexcept;
    /// Null for none. It stays valid until the next render has ended.
    const map::TriggerPlan* playingPlan() const noexcept { return mapSnapshot.current(); }

    /// For the next render; beyond 256 they are dropped.
    void addMidiTrigger(const MidiTrigger& trigger) noexcept { midiTriggers.push(trigger); }
    /// Lets the next render take triggers up to this offset, when it is the first of several for one host block.
    void setMidiOffsetLimit(int frames) noexcept { midiOffsetLimit = frames; }

    /// While set, nothing is captured for the track map.
    void setCaptureSuppressed(bool suppressed) noexcept { captureSuppressed = suppressed; }
    void setDirectOutputsOn(bool on) noexcept { directOutputsOn = on; }
    /// At the start of each block of the host's, before it waits for anything, and on the host's thread as it hands
    /// over a parameter with a block that plays: the message thread, which may run meanwhile, then counts the host as
    /// playing (`hostPlays`).
    void noteHostBlock(bool playing) noexcept { follower.blockPlaying = playing; }
    /// The monotonic time of the block, for live mode's history.
    void setBlockTime(std::int64_t micros) noexcept { hitHistory.setBlockTime(micros); }
    /// Whether `feedTimeNs` is measured.
    void setTimingOn(bool on) noexcept { timingOn = on; }

    /// The same sound goes on at another place of the timeline: the trackers count afresh, and nothing is cut off.
    void resetPlayback() noexcept;
    /// @}

    /// Audio thread. Renders `inputs.frames` frames, no more than the prepared block size. `output` may be an input.
    /// Before the first preparation it passes the main input through.
    void renderBlock(const LaneInputSet& inputs, const TransportSnapshot& transport, StereoSpan output) noexcept;

    /// @name Audio thread. After a block
    /// @{
    std::span<const HitReport> hitReports() const noexcept { return reports; }
    /// Absent unless the direct outputs are on.
    ConstStereoSpan laneOutput(int lane) const noexcept { return directOutputs[lane].first(directFrames); }
    /// A forward jump has cut every voice off.
    TransportKind transportKind() const noexcept { return follower.kind(); }
    /// The time that the render spent on the capture feed and the hit history.
    std::int64_t feedTimeNs() const noexcept { return feedNanos; }
    /// The output was left +0 throughout.
    bool leftSilentOutput() const noexcept { return outputSilent; }
    /// The lanes' own clock: the frames rendered since the last preparation.
    std::int64_t renderClock() const noexcept { return clock; }
    /// @}

    /// @name Any thread.
    /// @{
    bool isPrepared() const noexcept { return prepared; }
    float sampleRate() const noexcept { return preparedRate; }
    int blockSize() const noexcept { return preparedBlockSize; }
    std::int64_t latency() const noexcept { return bank.latency(); }
    bool hostPlaying() const noexcept { return follower.hostPlaying; }
    /// As `hostPlaying`, and from the start of a block of the host's that plays, before the engine hears of it.
    bool hostPlays() const noexcept { return follower.hostPlaying || follower.blockPlaying; }
    /// Read it before `hostPlaying`: a start that it counts is then seen as playing.
    std::uint64_t playbackStarts() const noexcept { return follower.playbackStarts; }
    /// Any thread. How many capture windows the lanes have handed over to the map.
    std::uint64_t windowsCaptured() const noexcept { return feed.windowsPushed.load(std::memory_order_acquire); }
    void setAutoHatParams(float threshold, float chokeSeconds) noexcept
    {
        bank.setAutoHatParams(threshold, chokeSeconds);
    }
    /// The lane is reset at the start of the next block.
    void requestLaneReset(int lane) noexcept { laneResetMask |= core::isLane(lane) ? 1u << lane : 0u; }

    /// The lane that the processor has selected. The engine only keeps it.
    std::atomic<int> currentLane{0};
    /// @}

    /// @name The parts, each of which says which threads may use what
    /// @{
    LaneBank& laneBank() noexcept { return bank; }
    const LaneBank& laneBank() const noexcept { return bank; }
    Lane& lane(int index) noexcept { return bank.lanes[index]; }
    const Lane& lane(int index) const noexcept { return bank.lanes[index]; }
    BusMixer& mixer() noexcept { return bank.mixer; }
    TransportFollower& transport() noexcept { return follower; }
    CaptureFeed& captureFeed() noexcept { return feed; }
    const SampleStreamer& sampleStreamer() const noexcept { return streamer; }
    /// @}

private:
    /// What holds for all segments of a block.
    struct Block {
        const TransportSnapshot& transport;
        TransportVerdict verdict;
        const map::TriggerPlan* heardPlan = nullptr; ///< what the input is checked against
    };

    void applyRequests() noexcept;
    void followTransport(const TransportVerdict& verdict, const LaneInputSet& inputs) noexcept;
    void followMode() noexcept;
    /// `trackHeardAgain` as the feed told it before the block's transport could reset it.
    void followRecording(bool trackHeardAgain) noexcept;
    void queueMidiTriggers(int offsetLimit) noexcept;
    void renderSegment(const Block& block, int index, const LaneInputSet& inputs, int offset) noexcept;
    bool capturesTrack(const Block& block) const noexcept;
    /// What the lanes play the segment from, once its input has been checked against the map's audio.
    const map::TriggerPlan* planFor(const Block& block, int index, const LaneInputSet& inputs) noexcept;
    void feedAnalysis(const Block& block, const LaneInputSet& inputs, std::int64_t trackPos) noexcept;

    AudioLockHook audioLock;
    // Catches a render from a second thread that does not hold the audio thread out.
    core::AudioEntryMark renderEntry;
    RetireList retired;
    SampleStreamer streamer;
    LaneBank bank;
    InstrumentRack rack{bank, streamer, retired, audioLock};
    std::mutex impulseMutex;
    std::atomic<bool> prepared{false};
    std::atomic<float> preparedRate{44100.0f};
    std::atomic<int> preparedBlockSize{4096};

    core::TripleBuffer<EngineParamBlock> paramBlocks;
    std::atomic<unsigned> laneResetMask{0};
    RetireSlot<map::TriggerPlan> mapSnapshot;
    RetireSlot<core::RangeSet> hitWindows;
    core::PerLane<RetireSlot<CaptureTargets>> captureTargets;

    TransportFollower follower;
    InputGuard inputGuard;
    std::int64_t clock = 0;
    /// The segment's plan, made anew for each; read only while the segment renders.
    SegmentPlan segmentPlan;
    core::FixedList<MidiTrigger, 256> midiTriggers;
    int midiOffsetLimit = 0;
    HitReports reports;
    StereoBuffer mainOutput;
    core::PerLane<StereoBuffer> directOutputs;
    bool directOutputsOn = false;
    int directFrames = 0;

    CaptureFeed feed;
    bool captureSuppressed = false;
    HitHistoryRing hitHistory;
    HitTimeline timeline;
    bool livePath = false; ///< the last block went to the hit history, not to the capture feed
    bool lanesHearOtherAudio = false; ///< the last block was handed no plan, as other audio than the track's
    bool lanesDoubtTrack = false;     ///< the last block differed from the track's, not yet convincingly
    bool otherAudioInTrack = false;   ///< the other audio that the lanes hear, or heard last, is a patch in the track
    bool timingOn = false;
    std::int64_t feedNanos = 0;
    bool outputSilent = false;
};

} // namespace bt6::engine
