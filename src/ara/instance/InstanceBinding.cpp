/*
 * Ties one plug-in instance to the host's document: it holds the port and the roles, derives the
 * render mode from them and hands each task to a helper. Binding registers the instance and
 * settles the host's traits, and `pollAt` then drives the rest: it refreshes the tracks, decides
 * the mode, and either analyses the track or imports state that another instance published. The
 * audio path enters at `renderBlock` with links built afresh from the same members. `unbind` takes
 * it all down in reverse, with the port last.
 */
#include "ara/instance/InstanceBinding.h"

#include "ara/read/TrackPeaks.h"
#include "ara/render/AraPlaybackRenderer6.h"
#include "core/log/Log.h"
#include "engine/DrumEngine.h"
#include "engine/plan/TriggerPlan.h"

#include <algorithm>

namespace bt6::ara {

namespace {

enum TraceCode : std::uint16_t {
    bindingTrace = 0x0401,
    stateKeptTrace = 0x0423,
    lightPrepareTrace = 0x043D,
};

} // namespace

InstanceBinding::InstanceBinding(HostProfile profile) : host(std::move(profile)) {}

InstanceBinding::~InstanceBinding() = default;

// `attachedPort` owns the port and `owner` is the plain pointer that the rest uses. The callbacks
// capture `this`, so the binding has to outlive their use by the port.
void InstanceBinding::attach(std::unique_ptr<ProcessorPort> port)
{
    attachedPort = std::move(port);
    owner = attachedPort.get();
    owner->setFinishSource([this](int lane) { return trackAnalysis.tasks().makeFinishSource(lane); });
    // A change of what the current lane detects on has the host's track analysed again for that lane.
    owner->watchLanes(
        {.canAnalyse =
             [this] {
                 return controller && trackAnalysis.jobRunner() && inputModeCode() == InputModeCode::Drum &&
                        hasRelevantRegion();
             },
         .analyseAgain = [this](int lane) { trackAnalysis.rerunLaneAfterSettingsChange(lane); },
         .laneSwitched = [this](int fromLane, int toLane) { trackAnalysis.noteLaneSwitched(fromLane, toLane); }});
}

void InstanceBinding::bindToDocumentController(AraDocumentController6& document, BoundRoles given)
{
    controller = &document;
    roles = given;
    // Null when the host's playback role is some other renderer type; `roles.playbackRenderer`
    // still holds the role itself.
    playback = dynamic_cast<AraPlaybackRenderer6*>(given.playbackRenderer);
    didBindToARA();
}

void InstanceBinding::didBindToARA()
{
    if (!controller)
        return;
    controller->registerInstance(*this);
    // These traits are stored before `decideRenderMode` runs, which reads `oldReaper` and
    // `perEventHost`.
    hostMajorVersion = host.majorVersion();
    oldReaper = host.isOldReaper();
    perEventHost = host.bindsPerEvent();
    if (perEventHost)
        controller->setTailEnabled(true);
    decideRenderMode();
    // A pure region player gets no job runner here; `editorWillOpen` makes up for it when an
    // editor is asked for.
    if (!isPureRegionPlayer())
        trackAnalysis.ensureJobRunner();
    bound.store(true, std::memory_order_release);
    if (owner) {
        // The latency and the live capture follow the binding from here on, and what the input left in the track
        // map gives way to the host's audio.
        const juce::ScopedLock state(owner->stateLock());
        owner->map().dropTrackFeatures();
        owner->refreshLatency();
    }
    const auto* playback = roles.playbackRenderer;
    std::string note = host.description;
    if (hostMajorVersion > 0 && host.getAppVersion)
        note += " " + host.getAppVersion();
    log::trace(bindingTrace,
               {static_cast<std::int64_t>(owner ? owner->instanceNumber() : 0), playback != nullptr,
                roles.editorRenderer != nullptr, roles.editorView != nullptr, oldReaper, hasZeroLatency(),
                hostMajorVersion, perEventHost, perEventHost && playback && roles.editorView},
               note);
}

void InstanceBinding::decideRenderMode()
{
    // The order of the tests decides. With both a playback and an editor renderer, a per-event
    // host gets TrackRender and another host RegionPlayback. EditorInsert is left for an old
    // REAPER without a playback role, and it depends on the regions, which is why each poll
    // decides again.
    RenderMode decided = RenderMode::None;
    if (!controller)
        decided = RenderMode::None;
    else if (perEventHost && roles.playbackRenderer)
        decided = RenderMode::TrackRender;
    else if (perEventHost && roles.editorRenderer)
        decided = RenderMode::Observer;
    else if (roles.playbackRenderer)
        decided = RenderMode::RegionPlayback;
    else if (oldReaper && hasRelevantRegion())
        decided = RenderMode::EditorInsert;
    mode.store(decided, std::memory_order_release);
    zeroLatency.store(decided == RenderMode::RegionPlayback || decided == RenderMode::TrackRender ||
                          decided == RenderMode::Observer,
                      std::memory_order_release);
}

std::uint64_t InstanceBinding::renderCounter() const noexcept
{
    return owner ? owner->previewOutputCount() : 0;
}

void InstanceBinding::choosePeer(double nowMs)
{
    // Only a per-event playback instance without an editor view looks for a peer; the others pass
    // null in place of the list of links.
    const bool takesPart = controller && perEventHost && roles.playbackRenderer && !roles.editorView;
    previews.choose(nowMs, takesPart ? &controller->instances().links() : nullptr);
}

bool InstanceBinding::isPureRegionPlayer() const noexcept
{
    // The host holds no instance back from its preparation, so that leaves the roles and the editor.
    return renderMode() == RenderMode::RegionPlayback && !roles.editorRenderer && !roles.editorView && !editorRequested;
}

InputModeCode InstanceBinding::inputModeCode() const noexcept
{
    if (!owner)
        return InputModeCode::Kit;
    switch (owner->inputMode()) {
    case params::InputMode::Live: return InputModeCode::Live;
    case params::InputMode::Drum: return InputModeCode::Drum;
    default: return InputModeCode::Kit;
    }
}

// Prepares just the playback role and the track renderer, and notes the host's values for a full
// preparation later. False means that nothing was done and the caller has to prepare in full.
bool InstanceBinding::prepareLightly(double sampleRate, int blockSize)
{
    if (!isPureRegionPlayer() || !owner)
        return false;
    if (roles.playbackRenderer)
        roles.playbackRenderer->prepareToPlay(sampleRate, std::max(blockSize, 16), owner->mainOutputChannels(),
                                              owner->isOffline());
    // Keeps the block size as the host gave it: for a block of 8 the renderers are prepared with
    // 16, but 8 is noted.
    putOff = PutOffPrepare{sampleRate, blockSize};
    trackRenderer.prepare(std::max(blockSize, 16), sampleRate);
    log::trace(lightPrepareTrace, {static_cast<std::int64_t>(owner->instanceNumber()), sampleRate, blockSize, 0, 0});
    return true;
}

bool InstanceBinding::showsTrackWindow() const
{
    return isBound() && controller && roles.editorView && !roles.playbackRenderer &&
           (!roles.editorRenderer || perEventHost);
}

std::optional<InstanceBinding::PutOffPrepare> InstanceBinding::editorWillOpen()
{
    // From here on `isPureRegionPlayer` is false, so a later `prepareLightly` refuses. The result
    // holds the values of the light preparation that still has to be done in full, or nothing;
    // `prepare` clears them.
    editorRequested = true;
    trackAnalysis.ensureJobRunner();
    if (putOff && owner)
        log::trace(lightPrepareTrace,
                   {static_cast<std::int64_t>(owner->instanceNumber()), putOff->sampleRate, putOff->blockSize, 1, 1});
    return putOff;
}

void InstanceBinding::prepare(double sampleRate, int blockSize)
{
    putOff.reset();
    // The warm-up rests while the renderers are prepared anew, and is told that they are ready
    // only after the last of them.
    warmUp.pause();
    trackRenderer.prepare(blockSize, sampleRate);
    if (roles.playbackRenderer && owner)
        roles.playbackRenderer->prepareToPlay(sampleRate, blockSize, owner->mainOutputChannels(), owner->isOffline());
    warmUp.setPrepared(true);
}

void InstanceBinding::release()
{
    // Withdrawn before the renderer gives up its resources, the reverse of the order in `prepare`.
    warmUp.setPrepared(false);
    if (roles.playbackRenderer)
        roles.playbackRenderer->releaseResources();
}

AraRenderer::Links InstanceBinding::renderLinks() noexcept
{
    return {.port = owner,
            .document = controller,
            .playback = playback,
            .analysis = &trackAnalysis,
            .editor = roles.editorRenderer,
            .mode = renderMode(),
            .aax = host.wrapper == HostProfile::Wrapper::Aax,
            .perEventHost = perEventHost,
            .eventPlaybackAndView = perEventHost && roles.playbackRenderer && roles.editorView};
}

bool InstanceBinding::renderBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi,
                                  engine::TransportSnapshot& transport) noexcept
{
    return trackRenderer.renderBlock(renderLinks(), buffer, midi, transport);
}

// Needs a bound controller. The first covered region whose sequence has a context decides; without
// one it is the document's first context, or null in a document that has none.
const MusicalContext* InstanceBinding::renderedContext() const
{
    const Document& document = controller->document();
    for (const auto& sequence : document.sequences)
        for (const PlaybackRegion* region : sequence->regions)
            if (coversRegion(region) && sequence->context != nullptr)
                return sequence->context;
    return document.contexts.empty() ? nullptr : document.contexts.front().get();
}

void InstanceBinding::unbind()
{
    // Order matters here. Keeping the track and the diagnostics read the controller, the registry
    // and the port, so they run before the instance is unregistered and the pointers are cleared.
    // The finish source goes early because it reaches into the analysis, whose jobs stop further
    // down.
    if (controller) {
        warmUp.shutDown();
        if (owner)
            owner->setFinishSource(nullptr);
        keepDepartedTrack(KeepReason::InstanceGoing);
        diagnostics.traceOfflineWaits(diagnosticSources());
        diagnostics.drain(diagnosticSources(), juce::Time::getMillisecondCounterHiRes());
        trackAnalysis.stopJobs();
        controller->unregisterInstance(*this);
        controller = nullptr;
    } else if (owner) {
        owner->setFinishSource(nullptr);
    }
    // The processor is going: whoever still holds the binding must find no port to it.
    owner = nullptr;
    attachedPort.reset();
}

midi::HostTimeMap::Ptr InstanceBinding::timeMap(double sampleRate)
{
    if (!controller)
        return nullptr;
    return tempo.mapFor(renderedContext(), controller->timing(), sampleRate);
}

map::MapSession* InstanceBinding::mapSession()
{
    return owner ? &owner->map() : nullptr;
}

bool InstanceBinding::isEligibleOwner() const
{
    // On a per-event host this takes a playback role and a known track, elsewhere an editor
    // renderer. Several instances may qualify for one track; `isTrackOwner` picks among them.
    return perEventHost ? roles.playbackRenderer && assignment.identity() != noTrack : roles.editorRenderer != nullptr;
}

bool InstanceBinding::isEventEditorRenderer() const
{
    return isBound() && perEventHost && roles.editorRenderer && !roles.playbackRenderer;
}

bool InstanceBinding::isTrackOwner() const
{
    if (!perEventHost)
        return roles.editorRenderer != nullptr;
    // An instance that follows another track owns none. Among the eligible instances on the same
    // track the smallest registration serial wins: with serials 4 and 9, the instance with 4 owns
    // the track. Instances without a serial are passed over, so an unregistered one is never the
    // owner.
    if (stateExchange.followedTrack() != noTrack || !controller || !isEligibleOwner())
        return false;
    const auto& registry = controller->instances();
    std::optional<std::int64_t> smallest;
    const AraInstanceLink* first = nullptr;
    for (const auto* link : registry.links()) {
        if (!link->isEligibleOwner() || link->trackIdentity() != assignment.identity())
            continue;
        const auto serial = registry.registeredSerial(*link);
        if (serial && (!smallest || *serial < *smallest)) {
            smallest = serial;
            first = link;
        }
    }
    return first == this;
}

std::string InstanceBinding::trackName() const
{
    if (assignment.identity() == noTrack || !controller)
        return {};
    // The editor renderer's own sequences come first, but an empty name there falls through to the
    // document's sequence.
    if (roles.editorRenderer)
        for (const auto* sequence : roles.editorRenderer->regionSequences())
            if (sequence->id == assignment.identity() && !sequence->name.empty())
                return sequence->name;
    const auto* sequence = controller->document().findSequence(assignment.identity());
    return sequence ? sequence->name : std::string();
}

fmt::Bytes InstanceBinding::captureStateForKeep()
{
    auto state = owner ? owner->saveState() : fmt::Bytes{};
    log::trace(stateKeptTrace,
               {static_cast<std::int64_t>(owner ? owner->instanceNumber() : 0), static_cast<std::int64_t>(state.size()),
                trackOrderKey(), static_cast<std::int64_t>(audioModificationIds().size())});
    return state;
}

fmt::Bytes InstanceBinding::captureState()
{
    return owner ? owner->saveStateForDocument() : fmt::Bytes{};
}

std::vector<std::string> InstanceBinding::audioModificationIds() const
{
    return controller ? assignment.audioModificationIds(controller->document()) : std::vector<std::string>{};
}

bool InstanceBinding::hasRelevantRegion() const
{
    return controller && assignment.hasRelevantRegion(controller->document());
}

void InstanceBinding::refreshTracks()
{
    auto next =
        assignment.next(perEventHost, roles.playbackRenderer, roles.editorRenderer, roles.editorView != nullptr);
    if (!next)
        return;
    // The departing track is kept before `take` replaces the assignment, since its name and clip
    // ids are read through that assignment.
    if (assignment.leftBy(*next))
        keepDepartedTrack(KeepReason::TrackLeft);
    if (assignment.take(std::move(*next)))
        stateExchange.trackChanged();
}

void InstanceBinding::keepDepartedTrack(KeepReason reason)
{
    if (controller)
        adoption.keep(*controller, reason, roles.editorView != nullptr);
}

void InstanceBinding::poll()
{
    pollAt(juce::Time::getMillisecondCounterHiRes());
}

void InstanceBinding::pollAt(double nowMs)
{
    if (!isBound() || !controller)
        return;
    // The steps build on each other: the tracks are refreshed first because the render mode may
    // depend on the regions they cover, and the later branches read the mode and the track
    // identity.
    trackAnalysis.notePollStart(controller->editCount());
    refreshTracks();
    choosePeer(nowMs);
    decideRenderMode();
    upkeep.readAheadWhileStopped(renderLinks());
    if (renderMode() == RenderMode::RegionPlayback)
        diagnostics.traceRegionStartup(diagnosticSources(), nowMs);
    diagnostics.drain(diagnosticSources(), nowMs);
    bool analysing = false;
    if (perEventHost) {
        // Exactly one role per poll: a follower imports, the owner analyses and publishes, and an
        // eligible instance that lost the ownership imports as well. One without a track does none
        // of these.
        refreshPlayback();
        updateFollowedTrack();
        if (stateExchange.followedTrack() != noTrack) {
            stateExchange.import(*controller);
            diagnostics.traceOfflineWaits(diagnosticSources());
        } else if (isTrackOwner()) {
            runAnalysisSection();
            analysing = true;
        } else if (isEligibleOwner()) {
            stateExchange.import(*controller);
        }
    } else if (roles.editorRenderer) {
        // Here the analysis runs before the playback refresh, so the region plan is published
        // after this poll's analysis steps; on per-event hosts the refresh comes first.
        runAnalysisSection();
        refreshPlayback();
        analysing = true;
    } else {
        refreshPlayback();
    }
    trackAnalysis.publishAwaited(analysing);
    if (renderMode() == RenderMode::TrackRender)
        warmUp.plan(renderLinks());
}

bool InstanceBinding::readTrackAudio(std::int64_t start, std::int64_t length, std::vector<float>& out, bool mean)
{
    // Cleared before the checks, so a refusal never leaves the samples of an earlier read in
    // `out`. It refuses while a curve job runs or a source is excluded, and for a negative start
    // or an empty length.
    out.clear();
    if (!controller || !owner || length <= 0 || start < 0 || controller->excludedSource() != noObject ||
        trackAnalysis.curves().isJobRunning())
        return false;
    const auto collected = collectRegionSpans(controller->document(), owner->sampleRate(),
                                              [this](const PlaybackRegion& region) { return coversRegion(&region); });
    return readTrackPeaks(collected, start, length, out, mean);
}

bool InstanceBinding::hostIsPlaying() const noexcept
{
    // A negative host position means that the document's transport has nothing to tell; the
    // engine's own view of the transport answers then.
    if (controller != nullptr && controller->transport().hostPosition.load() >= 0)
        return controller->transport().hostPlaying.load();
    return owner != nullptr && owner->engine().hostPlaying();
}

AraDiagnostics::Sources InstanceBinding::diagnosticSources()
{
    // Everything that depends on the port has a neutral value without one, so the diagnostics can
    // be fed even when no port is attached.
    AraDiagnostics::Sources sources{
        .instance = static_cast<std::int64_t>(owner ? owner->instanceNumber() : 0),
        .renderer = &trackRenderer,
        .warmUps = &warmUp.counters(),
        .document = controller,
        .trackOwner = isTrackOwner(),
        .regionPlanRanges = upkeep.regionPlanRanges(),
        .alignment = AraRenderer::checksLiveAlignment(renderLinks()) ? &trackRenderer.liveAlignment() : nullptr,
        .sampleRate = owner ? owner->sampleRate() : 0.0};
    if (owner) {
        sources.longestBlockMs = owner->longestBlockMs();
        sources.largestSample = owner->largestDocumentSample();
        const auto stems = owner->stems();
        sources.stemState = static_cast<std::int32_t>(stems.state);
        sources.stemsSettled = stems.settled;
        sources.stemsMissing = stems.missing;
        // The snapshot may be missing; the kit map counts as ready only when there is one and it
        // holds a full kit plan.
        const auto plan = owner->engine().currentMapSnapshot();
        sources.kitMapReady = plan && plan->fullKitPlan;
    }
    return sources;
}

void InstanceBinding::refreshPlayback()
{
    const auto links = renderLinks();
    upkeep.refreshReaders(links);
    upkeep.publishRegionPlan(links, assignment.identity());
}

void InstanceBinding::runAnalysisSection()
{
    // Caching comes first so that the track's name and ids are noted even in a poll that ends with
    // the takeover. After a takeover the rest waits for the next poll, where `takeOver` returns
    // false at once and the section runs through.
    adoption.cacheTrackInfo(*controller);
    if (adoption.takeOver(*controller, assignment.coveredTracks()))
        return;
    if (perEventHost)
        stateExchange.publish(*controller, inRegionMode() && roles.playbackRenderer
                                               ? &roles.playbackRenderer->playbackRegions()
                                               : nullptr);
    stateExchange.fetchMapBlock(*controller);
    // The exchange above works through the controller alone, while the analysis below needs the
    // port.
    if (!owner)
        return;
    trackAnalysis.followChangedSources();
    // The result goes straight into the next call, so the edit events have to be summarised before
    // the document state advances.
    const bool editEventsCounted = trackAnalysis.summariseEditEvents();
    trackAnalysis.advanceDocumentState(editEventsCounted);
    trackAnalysis.curves().poll(juce::Time::getMillisecondCounterHiRes());
    trackAnalysis.retryUnreadableSources();
    trackAnalysis.refineWhenIdle();
}

void InstanceBinding::updateFollowedTrack()
{
    if (!perEventHost || !roles.playbackRenderer || assignment.identity() == noTrack || !controller)
        return;
    // AAX passes no regions to the search for a track to follow, although the playback role has a
    // list of them.
    const bool aax = host.wrapper == HostProfile::Wrapper::Aax;
    stateExchange.updateFollowedTrack(*controller, aax ? nullptr : &roles.playbackRenderer->playbackRegions());
}

} // namespace bt6::ara
