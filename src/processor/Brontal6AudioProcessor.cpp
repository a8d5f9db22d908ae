/*
 * Answers the host for one plug-in instance and hands the work to units that the constructor wires
 * together. A prepare is put off, done lightly for ARA, played on through, or done afresh, and the
 * last sets up engine, lanes and block path in that order. Blocks go straight to the road on the
 * audio thread, while a timer on the message thread polls the units. Where a prepare needs both
 * locks, it takes the state lock before the callback lock. Reset, block and prepare share one
 * atomic flag, which tells a restart in mid-play from a fresh start.
 */
#include "processor/Brontal6AudioProcessor.h"

#include "core/Paths.h"
#include "core/Utf8.h"
#include "core/log/Log.h"
#include "core/threads/ThreadCheck.h"
#include "library/folders/StarterSounds.h"
#include "library/importing/ImportRunner.h"
#include "library/settings/UiSettings.h"
#include "processor/block/BlockRoad.h"
#include "processor/diagnostics/Diagnostics.h"
#include "processor/host/BusLayout.h"
#include "processor/host/HostModeArrival.h"
#include "processor/host/PrepareRequest.h"
#include "processor/host/ReaperFunctions.h"
#include "processor/host/TelemetryLink.h"
#include "processor/kit/KitDetectionWatch.h"
#include "processor/midi/ClipFolder.h"
#include "processor/midi/LaneClips.h"
#include "processor/midi/MidiProbe.h"
#include "processor/session/StateKeeper.h"
#include "processor/settings/StartupSettings.h"
#include "processor/standalone/StandaloneWorkflow.h"
#include "processor/toms/TomSplitFitter.h"
#include "processor/trackmap/TrackMapDriver.h"
#include "processor/transport/HostTimeline.h"

namespace bt6 {

namespace {

constexpr int tickPeriodMs = 33;
// A host that announces 0 or 8 frames is prepared for 16, while 512 stays 512.
constexpr int smallestBlockSize = 16;
constexpr int tracedLayoutRefusals = 4;

/// How a prepare went, as its trace tells.
enum class Preparation { First = 0, Again = 1, AtAnotherRate = 2, PlayedOn = 3 };

enum TraceCode : std::uint16_t {
    Prepared = 0x0101,
    Buses = 0x0103,
    StalePlayingCleared = 0x0170,
    MidiListingsSkipped = 3586,
};

// Every constructor calls this, but the flag is static, so the process's first instance does the
// work and one built at the same moment waits for it to end. Should a step throw, the flag stays
// unset and the next instance tries again.
void tidyUpOncePerProcess()
{
    static std::once_flag done;
    std::call_once(done, [] {
        log::removeLegacyLogs();
        removeClipsOfEarlierRuns();
        ui::UiSettings::removeInterruptedSaves();
    });
}

} // namespace

// Runs while the base class is being initialised, before `shared` exists, so it is static and
// detects the host itself instead of reading `shared.host`.
Brontal6AudioProcessor::BusesProperties Brontal6AudioProcessor::makeBusesProperties()
{
    const auto stereo = juce::AudioChannelSet::stereo();
    const bool laneOutputsOn =
        HostFacts::detect(juce::PluginHostType::getPluginLoadedAs()).allowsLaneOutputsByDefault();

    auto buses = BusesProperties().withInput("Input", stereo).withOutput("Main Mix", stereo);
    // The main mix is output bus 0, so the lane at index 0 gets bus 1. The buses exist even when
    // they start switched off, so a host can still enable them.
    for (const auto name : core::laneNames)
        buses.addBus(false, core::utf8(name), stereo, laneOutputsOn);
    return buses;
}

Brontal6AudioProcessor::Brontal6AudioProcessor(Extensions extensions, const core::Clock& clock)
    : AudioProcessor(makeBusesProperties()), shared(*this, std::move(extensions), clock)
{
    // The accessors dereference these pointers, so a unit that is handed to another must already
    // be made. `HostTimeline` takes `transport()`, for one, and made any earlier it would be given
    // a reference through a null pointer.
    importer = core::ImportRunner::shared();
    hub = core::acquireLibraryIndexHub(paths::libraryIndexFile(), paths::libraryFavouritesFile());
    deferredPrepare = std::make_unique<PrepareRequest>();
    latencyReport = std::make_unique<LatencyReport>(shared);
    hostModeArrival = std::make_unique<HostModeArrival>(shared);
    hostTransport = std::make_unique<HostTransport>(shared);
    hostTimeline = std::make_unique<HostTimeline>(shared, transport());
    player = std::make_unique<StandaloneFilePlayer>();
    preview = std::make_unique<lib::PreviewPlayer>(clock);
    audioProbes = std::make_unique<AudioProbes>(shared);
    laneOutputs = std::make_unique<LaneOutputs>();
    kitPath = std::make_unique<KitPath>(shared, *laneOutputs, probes());
    kitSupervisor = std::make_unique<KitSupervisor>(shared, *kitPath, latency(), filePlayer());
    blockRenderer = std::make_unique<BlockRenderer>(shared, transport(), *kitPath, previewPlayer(), probes());
    blockRoad = std::make_unique<BlockRoad>(shared, BlockRoad::Units{latency(), transport(), filePlayer(), *laneOutputs,
                                                                     *kitPath, renderer(), probes(), modeArrival()});
    mapDriver = std::make_unique<TrackMapDriver>(shared, transport(), latency());
    laneClips = std::make_unique<LaneClips>(shared, transport(), timeline(), kit());
    tomFitter = std::make_unique<TomSplitFitter>(shared);
    kitDetectionWatch = std::make_unique<KitDetectionWatch>(shared);
    diagnostics = std::make_unique<Diagnostics>(shared, probes(), transport(), latency(), kit());
    laneLoadout = std::make_unique<Loadout>(shared, LoadoutNeighbours{transport(), latency(), kit(), kitDetection(),
                                                                      tomSplits(), clips(), probes().hitLog});
    keeper = std::make_unique<StateKeeper>(shared, loadout(), filePlayer());
    fileWorkflow = std::make_unique<StandaloneWorkflow>(
        StandaloneWorkflow::Units{loadout(), filePlayer(), *kitPath, trackMap(), prepareRequest()});
    // The diagnostics are built before the loadout and cannot take it as an argument, so they get
    // this way to it once both exist.
    diagnostics->traceLoadedSets = [this](std::uint16_t code) { loadout().modeSwitch.traceLoadedSets(code); };
    vst3Extensions = std::make_unique<ReaperVst3Extensions>(transport().reaper);

    tidyUpOncePerProcess();
    lib::createDefaultQubFolder();
    settings::applyUserSettings(shared);
    // The session's rate is unknown until the first prepare, so the lookahead for the default rate
    // is reported until `refresh` works with the real one.
    latency().report(static_cast<int>(engine::lookaheadForRate(ProcessorContext::defaultSampleRate)),
                     LatencyReport::Reason::Construction);
    telemetryLink = std::make_unique<TelemetryLink>(shared);
    if (const int skipped = midiEnumerationsSkipped; shared.host.isStandalone() && skipped > 0)
        log::trace(MidiListingsSkipped, {skipped, midiProbeTimeoutMs});
    // Comes last because a tick reaches most units through the accessors, and an instance built
    // off the message thread could be ticked before its constructor returns.
    startTimer(tickPeriodMs);
}

Brontal6AudioProcessor::~Brontal6AudioProcessor()
{
    if (shared.extensions.ara)
        shared.extensions.ara->unbind();
    telemetryLink->teardownBegins();
    // The timer stops before the lifetime ends and the pools close, so that no new tick hands them
    // work.
    stopTimer();
    shared.lifetime.end();
    shared.map.cancelJobs();
    standalone().shutDown();
    // The pools belong to `shared`, which is declared first and so destroyed last. Left to its
    // destructor, a job could still be running after the units are gone.
    shared.loadPool.shutDown();
    shared.finishPool.shutDown();
    shared.unsavedPool.shutDown();
}

void Brontal6AudioProcessor::prepareToPlay(double sampleRate, int maximumBlockSize)
{
    BT6_ASSERT_NOT_AUDIO_THREAD();
    if (prepareRequest().defer({PrepareRequest::Kind::Prepare, sampleRate, maximumBlockSize}))
        return;
    // The light way leaves the engine and `preparedFor` untouched. Rate and block size change
    // together under the callback lock, so no block sees the new one of the pair beside the old.
    if (shared.isAraBound() && shared.extensions.ara->prepareLightly(sampleRate, maximumBlockSize)) {
        const juce::ScopedLock audio(getCallbackLock());
        shared.sampleRate = sampleRate;
        shared.blockSize = std::max(maximumBlockSize, smallestBlockSize);
        road().prepare();
        return;
    }
    {
        // State lock first, callback lock second: code that nests them the other way round could
        // deadlock with this. The device start is handled before audio is held up.
        const juce::ScopedLock state(shared.stateLock);
        standalone().deviceStarting(sampleRate, maximumBlockSize);
        const juce::ScopedLock audio(getCallbackLock());
        // The block size is raised to the minimum before settings are compared, so a host that
        // asks for 8 frames and then for 16 has asked for the same setting.
        const PreparedSetting setting{sampleRate, std::max(maximumBlockSize, smallestBlockSize), isNonRealtime(),
                                      getBusesLayout(), shared.inputMode()};
        if (playsOnThrough(setting))
            goOnPlaying();
        else
            prepareAfresh(setting);
    }
    // The scope above has ended, so this method holds neither lock during these last calls. The
    // instrument gets the usable rate and the raised block size, not the host's own numbers.
    latency().awaitAnnouncement();
    if (const auto& instrument = shared.extensions.hostedInstrument)
        instrument->prepare(shared.usableSampleRate(), shared.blockSize);
}

// A host's reset while it plays, or its device's restart, resets the plug-in and prepares it again with the setting it
// has: the transport goes on, and the lanes with it. Where the host's position moved meanwhile, the next block hears
// that as any jump. A prepare once the host stands, or with no reset before it, starts afresh as ever, and so does one
// for a render, which a host begins afresh from where it starts, whether or not it told the end of the last.
bool Brontal6AudioProcessor::playsOnThrough(const PreparedSetting& setting) const
{
    // The next block clears the flag, not this test: reset then prepare plays on, reset then block
    // then prepare starts afresh, and two prepares after one reset can both play on. A setting
    // that differs from that of the last full preparation also starts afresh.
    return shared.isPlainPlugin() && !setting.offline && resetSinceBlock.load(std::memory_order_relaxed) &&
           shared.engine.isPrepared() && shared.engine.hostPlaying() && setting == preparedFor;
}

void Brontal6AudioProcessor::goOnPlaying()
{
    const int previousLatency = latency().samples();
    latency().refresh();
    // The literal true stands for the host playing, which `playsOnThrough` has just established.
    // The values must keep the order used in `prepareAfresh`, as both traces share one code.
    log::trace(Prepared, {shared.sampleRate.load(), shared.blockSize.load(), true, latency().samples(), previousLatency,
                          shared.engine.transport().stallResets.load(), shared.engine.laneBank().usesEnvelopeTrigger(),
                          shared.map.store.liveInput, static_cast<int>(Preparation::PlayedOn)});
}

// Expects both locks to be held, as `prepareToPlay` does.
void Brontal6AudioProcessor::prepareAfresh(const PreparedSetting& setting)
{
    // These are read before anything is prepared, since the engine counts as prepared from then
    // on. The exchange stores the new rate and returns the old, so 44100 followed by 48000 counts
    // as a change.
    const bool wasPrepared = shared.engine.isPrepared();
    const bool rateChanged = shared.sampleRate.exchange(setting.sampleRate) != setting.sampleRate;
    const int previousLatency = latency().samples();
    shared.blockSize = setting.blockSize;
    preparedFor = setting;

    shared.auditionCache.isReady();
    // A first preparation empties the cache even at an unchanged rate. Later on, a change of block
    // size alone, say from 256 to 512, keeps it.
    if (!wasPrepared || rateChanged)
        shared.auditionCache.invalidate();

    trackMap().collectCapture();
    // The loadout needs a prepared engine and goes ahead of the compiler and the track map.
    // Latency is refreshed at the end, when all that was prepared here is in place.
    prepareEngine();
    prepareLanes();
    trackMap().prepare();
    loadout().mapLink.applyEnvelopeSettings();
    prepareBlockPath();
    latency().refresh();
    // The first test wins, so a first preparation is traced as such even when the rate changed
    // too.
    const auto preparation = !wasPrepared  ? Preparation::First
                             : rateChanged ? Preparation::AtAnotherRate
                                           : Preparation::Again;
    log::trace(Prepared, {setting.sampleRate, shared.blockSize.load(), shared.engine.hostPlaying(), latency().samples(),
                          previousLatency, shared.engine.transport().stallResets.load(),
                          shared.engine.laneBank().usesEnvelopeTrigger(), shared.map.store.liveInput,
                          static_cast<int>(preparation)});
}

void Brontal6AudioProcessor::prepareEngine()
{
    constexpr std::uint64_t bytesPerMebibyte = 1 << 20;
    auto& drums = shared.engine;
    // The budget is the machine's whole memory in bytes, multiplied in 64 bits: 16384 MB gives
    // 17179869184, which a 32-bit integer could not hold.
    drums.prepare(
        {.sampleRate = static_cast<float>(shared.usableSampleRate()),
         .blockSize = shared.blockSize,
         .offline = isNonRealtime(),
         .memoryBudget = static_cast<std::uint64_t>(juce::SystemStats::getMemorySizeInMegabytes()) * bytesPerMebibyte});
    drums.setTimingOn(true);

    // The outputs are counted from the layout just read, so this must precede the count. With no
    // lane bus enabled, the engine's direct outputs are off.
    laneOutputs->refresh(getBusesLayout());
    drums.setDirectOutputsOn(laneOutputs->enabledCount() > 0);
    log::trace(Buses,
               {getMainBusNumInputChannels(), getMainBusNumOutputChannels(), laneOutputs->enabledCount(), wrapperType,
                shared.host.allowsLaneOutputsByDefault()},
               shared.host.description);

    // Uses the engine's own rate, so it has to follow `drums.prepare`. The callbacks carry
    // finished impulses and morph banks back to the engine, lane by lane.
    shared.reverbs.prepare(static_cast<int>(drums.sampleRate()),
                           {[&drums](int lane, auto* impulse) { drums.loadImpulse(lane, impulse); },
                            [&drums](int lane, auto bank) { drums.setMorphBank(lane, std::move(bank)); }});
}

void Brontal6AudioProcessor::prepareLanes()
{
    loadout().prepare();
    // By now the loadout has synced the lanes from the parameters and pushed their settings.
    shared.compiler.prepare(shared.engine);
    shared.publishNoteMap();
}

void Brontal6AudioProcessor::prepareBlockPath()
{
    probes().timer.requestFlush();
    previewPlayer().setPlaybackRate(static_cast<int>(shared.usableSampleRate()));
    renderer().prepare();
    road().prepare();
    kitPath->prepare();
    // The supervisor is built before the loadout, so it is lent this callback at each call, here
    // and in the timer.
    kit().prepare([this] { loadout().currentLane.updateActiveLanes(); });
    if (shared.isAraBound())
        shared.extensions.ara->prepare(shared.usableSampleRate(), shared.blockSize);
}

// The engine is not unprepared here, so a host that resets, releases and prepares again can still
// play on.
void Brontal6AudioProcessor::releaseResources()
{
    BT6_ASSERT_NOT_AUDIO_THREAD();
    if (prepareRequest().defer({PrepareRequest::Kind::Release}))
        return;
    standalone().deviceStopped();
    if (shared.isAraBound())
        shared.extensions.ara->release();
}

void Brontal6AudioProcessor::reset()
{
    // Relaxed order is enough, because the flag publishes no other data.
    resetSinceBlock.store(true, std::memory_order_relaxed);
}

void Brontal6AudioProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    BT6_AUDIO_BLOCK();
    noteBlock();
    road().process(buffer, midi);
}

void Brontal6AudioProcessor::processBlockBypassed(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    BT6_AUDIO_BLOCK();
    // A bypassed block counts as a block too, so it also ends the effect of an earlier reset.
    noteBlock();
    road().bypass(buffer, midi);
}

void Brontal6AudioProcessor::noteBlock() noexcept
{
    // Reading first means that the usual block writes nothing to the shared flag; only the first
    // one after a reset does.
    if (resetSinceBlock.load(std::memory_order_relaxed))
        resetSinceBlock.store(false, std::memory_order_relaxed);
}

bool Brontal6AudioProcessor::isBusesLayoutSupported(const BusesLayout& layout) const
{
    const bool supported = isSupportedLayout(layout);
    // The counter moves only for refusals in a VST3 host, because the tests before it cut the
    // expression short. It yields 0 to 3 for the four that are traced, and the fifth finds 4. It
    // is atomic and mutable because this method is const and may be called from several threads.
    if (!supported && shared.host.isVst3() && refusedLayouts++ < tracedLayoutRefusals)
        traceRefusedLayout(layout);
    return supported;
}

void Brontal6AudioProcessor::noteHostAtEditorOpen()
{
    BT6_ASSERT_MESSAGE_THREAD();
    const juce::ScopedLock state(shared.stateLock);
    diagnostics->noteHostAtEditorOpen();
}

void Brontal6AudioProcessor::timerCallback()
{
    BT6_ASSERT_MESSAGE_THREAD();
    // A restore on another thread may take a while, and the next tick will do as well.
    const juce::ScopedTryLock state(shared.stateLock);
    if (!state.isLocked())
        return;

    // A waiting restore goes first, so that the polls below work with the restored state.
    stateKeeper().applyPendingRestore();
    shared.notifier.announceMutedChanges();
    loadout().poll();
    filePlayer().pruneRetired();
    timeline().refreshHostTimeMap();
    diagnostics->poll();
    kitDetection().pollKitDetection();
    kit().poll([this] { loadout().currentLane.updateActiveLanes(); });
    standalone().poll();
    trackMap().followLiveMode();
    shared.compiler.refreshReverbControls();
    shared.engine.reclaimRetired();
    pollExtensions();
    // Changes noted by the polls above can go out in this tick, while those noted further down
    // wait for the next, about 33 ms later.
    shared.notifier.flushStateChanges(shared.clock.nowMillis());

    // Until a full preparation has been made, the steps in here are skipped.
    if (shared.engine.isPrepared()) {
        clearStalePlaying();
        trackMap().poll();
        renderer().mapWaiter.reportTimeouts();
        tomSplits().poll();
        shared.engine.updateHitTimeline(shared.clock.nowMillis());
        latency().refresh();
    }
}

void Brontal6AudioProcessor::pollExtensions()
{
    if (const auto& instrument = shared.extensions.hostedInstrument)
        shared.notifier.noteStateChanged(instrument->poll());
    if (shared.isAraBound())
        shared.extensions.ara->poll();
}

// Some hosts stop calling for audio without a last block that says that the transport has stopped.
void Brontal6AudioProcessor::clearStalePlaying()
{
    const auto& callbacks = road().callbacks();
    // An offline render may pause between blocks for any length of time, so it does not count as
    // idle.
    const auto isIdle = [&] { return callbacks.isIdle() && !isNonRealtime(); };
    if (!shared.isPlainPlugin() || kitPath->isSeparating() || !shared.engine.hostPlaying() || !isIdle())
        return;

    const auto idleMs = callbacks.idleMicros() / 1000;
    const auto& follower = shared.engine.transport();
    // The test is passed on so that the engine can repeat it when it clears, as a block may have
    // arrived since the check above. A false result means that nothing was cleared, and nothing is
    // traced.
    if (!shared.engine.clearStalePlaying(isIdle))
        return;
    log::trace(StalePlayingCleared, {idleMs, follower.stallResets.load(), follower.rewinds.load()});
}

void Brontal6AudioProcessor::getStateInformation(juce::MemoryBlock& destination)
{
    BT6_ASSERT_NOT_AUDIO_THREAD();
    const auto block = stateKeeper().save();
    // Appending keeps whatever the block already holds, and the standalone workflow is then shown
    // the whole of it.
    destination.append(block.data(), block.size());
    standalone().stateGivenOut(destination);
}

void Brontal6AudioProcessor::setStateInformation(const void* data, int size)
{
    BT6_ASSERT_NOT_AUDIO_THREAD();
    // This must stay a named local: a temporary would end on this line, before the restore it is
    // meant to span.
    const HostModeArrival::Restoring restoring;
    // Null data or a size of 0 or less becomes an empty span. Cast directly, a size of -1 would
    // turn into an enormous length.
    const auto length = data != nullptr && size > 0 ? static_cast<std::size_t>(size) : 0;
    stateKeeper().restore({static_cast<const std::uint8_t*>(data), length});
    latency().awaitAnnouncement();
}

juce::VST3ClientExtensions* Brontal6AudioProcessor::getVST3ClientExtensions()
{
    return vst3Extensions.get();
}

juce::AudioProcessorEditor* Brontal6AudioProcessor::createEditor()
{
    BT6_ASSERT_MESSAGE_THREAD();
    // Calling an empty `std::function` throws, so an instance without an editor factory returns
    // null here, even if it has one for the track window.
    if (!hasEditor())
        return nullptr;
    // Such an instance analyses nothing, so neither the runner nor a put-off preparation is due.
    if (shared.isAraBound() && shared.extensions.ara->showsTrackWindow() && shared.extensions.createTrackWindow)
        return shared.extensions.createTrackWindow(*this);
    // The put-off preparation is made before the editor exists. It passes through `prepareToPlay`
    // from the top, so deferral and the light way are both asked once more.
    if (shared.isAraBound())
        if (const auto putOff = shared.extensions.ara->editorWillOpen())
            prepareToPlay(putOff->sampleRate, putOff->blockSize);
    return shared.extensions.createEditor(*this);
}

} // namespace bt6
