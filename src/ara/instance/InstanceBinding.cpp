#include "ara/instance/InstanceBinding.h"

#include "ara/read/TrackPeaks.h"
#include "ara/render/AraPlaybackRenderer6.h"
#include "core/log/Log.h"
#include "engine/DrumEngine.h"
#include "engine/plan/TriggerPlan.h"
#include "sources/instrument/Instrument.h"
#include "sources/preview/PreviewPlayer.h"
#include "state/StateBlock.h"

#include <algorithm>

namespace bt6::ara {

namespace {

enum TraceCode : std::uint16_t {
    bindingTrace = 0x0401,
    mapBlockRefusedTrace = 0x0402,
    mapBlockFetchedTrace = 0x0403,
    mapBlockEmptyTrace = 0x0404,
    departedTakenTrace = 0x0422,
    stateKeptTrace = 0x0423,
    followTrace = 0x042B,
    adoptionNotesTrace = 0x0435,
    departedKeptTrace = 0x0436,
    stateImportedTrace = 0x0425,
    modificationsClaimedTrace = 0x042A,
    prerollTrace = 0x0427,
    lightPrepareTrace = 0x043D,
};

/// The shared state is built on every eighth poll of the owner.
constexpr int publishEveryTicks = 8;

enum class KeepReason { InstanceGoing = 0, TrackLeft = 1 };

template <typename T>
bool holds(const std::vector<T>& list, const T& value)
{
    return std::ranges::find(list, value) != list.end();
}

/// Adds a track once, keeping the order in which tracks were met.
void addTrack(std::vector<CoveredTrack>& tracks, const RegionSequence* sequence)
{
    if (sequence && std::ranges::none_of(tracks, [&](const CoveredTrack& each) { return each.track == sequence->id; }))
        tracks.push_back({sequence->id, static_cast<std::int64_t>(sequence->orderIndex)});
}

} // namespace

InstanceBinding::InstanceBinding(HostProfile profile) : host(std::move(profile)) {}

InstanceBinding::~InstanceBinding() = default;

void InstanceBinding::attach(std::unique_ptr<ProcessorPort> port)
{
    attachedPort = std::move(port);
    owner = attachedPort.get();
    owner->setFinishSource([this](int lane) { return trackAnalysis.tasks().makeFinishSource(lane); });
    // A change of what the current lane detects on has the host's track analysed again for that lane.
    owner->watchLanes({.canAnalyse =
                           [this] {
                               return controller && trackAnalysis.jobRunner() && inputModeCode() == InputModeCode::Drum &&
                                      hasRelevantRegion();
                           },
                       .analyseAgain = [this](int lane) { trackAnalysis.rerunLaneAfterSettingsChange(lane); },
                       .laneSwitched = [this] { trackAnalysis.noteLaneSwitched(); }});
}

void InstanceBinding::bindToDocumentController(AraDocumentController6& document, BoundRoles given)
{
    controller = &document;
    roles = given;
    playback = dynamic_cast<AraPlaybackRenderer6*>(given.playbackRenderer);
    didBindToARA();
}

void InstanceBinding::didBindToARA()
{
    if (!controller)
        return;
    controller->registerInstance(*this);
    hostMajorVersion = host.majorVersion();
    oldReaper = host.isOldReaper();
    perEventHost = host.bindsPerEvent();
    if (perEventHost)
        controller->setTailEnabled(true);
    decideRenderMode();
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

bool InstanceBinding::prepareLightly(double sampleRate, int blockSize)
{
    if (!isPureRegionPlayer() || !owner)
        return false;
    if (roles.playbackRenderer)
        roles.playbackRenderer->prepareToPlay(sampleRate, std::max(blockSize, 16), owner->mainOutputChannels(),
                                              owner->isOffline());
    putOff = PutOffPrepare{sampleRate, blockSize};
    trackRenderer.prepare(std::max(blockSize, 16), sampleRate);
    log::trace(lightPrepareTrace,
               {static_cast<std::int64_t>(owner->instanceNumber()), sampleRate, blockSize, 0, 0});
    return true;
}

bool InstanceBinding::showsTrackWindow() const
{
    return isBound() && controller && roles.editorView && !roles.playbackRenderer &&
           (!roles.editorRenderer || perEventHost);
}

std::optional<InstanceBinding::PutOffPrepare> InstanceBinding::editorWillOpen()
{
    editorRequested = true;
    trackAnalysis.ensureJobRunner();
    if (putOff && owner)
        log::trace(lightPrepareTrace, {static_cast<std::int64_t>(owner->instanceNumber()), putOff->sampleRate,
                                       putOff->blockSize, 1, 1});
    return putOff;
}

void InstanceBinding::prepare(double sampleRate, int blockSize)
{
    putOff.reset();
    warmUp.pause();
    trackRenderer.prepare(blockSize, sampleRate);
    if (roles.playbackRenderer && owner)
        roles.playbackRenderer->prepareToPlay(sampleRate, blockSize, owner->mainOutputChannels(),
                                              owner->isOffline());
    warmUp.setPrepared(true);
}

void InstanceBinding::release()
{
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

const MusicalContext* InstanceBinding::renderedContext() const
{
    const Document& document = controller->document();
    for (const auto& sequence : document.sequences)
        for (const PlaybackRegion* region : sequence->regions)
            if (coversRegion(region) && sequence->context != nullptr)
                return sequence->context;
    return document.contexts.empty() ? nullptr : document.contexts.front().get();
}

midi::HostTimeMap::Ptr InstanceBinding::timeMap(double sampleRate)
{
    if (!controller)
        return nullptr;
    const MusicalContext* context = renderedContext();
    const ObjectId contextId = context ? context->id : noObject;
    const auto timingGeneration = controller->timing().generation();
    if (tempo.built && tempo.context == contextId && tempo.generation == timingGeneration && tempo.rate == sampleRate)
        return tempo.map;

    tempo = {.built = true, .context = contextId, .generation = timingGeneration, .rate = sampleRate};
    const TimingCache::Timing* timing = context ? controller->timing().find(contextId) : nullptr;
    if (timing == nullptr || timing->tempoEntries.size() < 2)
        return nullptr;
    std::vector<midi::TempoEntry> entries = timing->tempoEntries;
    std::vector<midi::MeterEntry> bars;
    for (const BarSignature& bar : timing->barSignatures)
        bars.push_back({bar.quarterPosition, bar.numerator, bar.denominator});
    tempo.map = midi::HostTimeMap::fromTempoEntries(std::move(entries), std::move(bars), sampleRate);
    return tempo.map;
}

void InstanceBinding::unbind()
{
    if (!controller)
        return;
    warmUp.shutDown();
    if (owner)
        owner->setFinishSource(nullptr);
    keepDepartedTrack(static_cast<int>(KeepReason::InstanceGoing));
    diagnostics.traceOfflineWaits(diagnosticSources());
    diagnostics.drain(diagnosticSources(), juce::Time::getMillisecondCounterHiRes());
    trackAnalysis.stopJobs();
    controller->unregisterInstance(*this);
    controller = nullptr;
}

map::MapSession* InstanceBinding::mapSession()
{
    return owner ? &owner->map() : nullptr;
}

bool InstanceBinding::mapIsEmpty() const
{
    if (!owner)
        return true;
    const juce::ScopedLock state(owner->stateLock());
    return owner->map().store.isEmpty();
}

fmt::Bytes InstanceBinding::exportMapBlock()
{
    if (!owner || mapIsEmpty())
        return {};
    const juce::ScopedLock state(owner->stateLock());
    return owner->map().writeStateBlock();
}

bool InstanceBinding::isEligibleOwner() const
{
    return perEventHost ? roles.playbackRenderer && identity != noTrack : roles.editorRenderer != nullptr;
}

bool InstanceBinding::isEventEditorRenderer() const
{
    return isBound() && perEventHost && roles.editorRenderer && !roles.playbackRenderer;
}

bool InstanceBinding::isTrackOwner() const
{
    if (!perEventHost)
        return roles.editorRenderer != nullptr;
    if (followed != noTrack || !controller || !isEligibleOwner())
        return false;
    const auto& registry = controller->instances();
    std::optional<std::int64_t> smallest;
    const AraInstanceLink* first = nullptr;
    for (const auto* link : registry.links()) {
        if (!link->isEligibleOwner() || link->trackIdentity() != identity)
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
    if (identity == noTrack || !controller)
        return {};
    if (roles.editorRenderer)
        for (const auto* sequence : roles.editorRenderer->regionSequences())
            if (sequence->id == identity && !sequence->name.empty())
                return sequence->name;
    const auto* sequence = controller->document().findSequence(identity);
    return sequence ? sequence->name : std::string();
}

std::vector<std::string> InstanceBinding::audioModificationIds() const
{
    std::vector<std::string> ids;
    if ((tracks.empty() && !inRegionMode()) || !controller)
        return ids;
    for (const auto& source : controller->document().sources)
        for (const auto& modification : source->modifications) {
            if (modification->persistentId.empty())
                continue;
            if (std::ranges::any_of(modification->regions,
                                    [&](const auto& region) { return coversRegion(region.get()); }))
                ids.push_back(modification->persistentId);
        }
    return ids;
}

fmt::Bytes InstanceBinding::captureStateForKeep()
{
    auto state = owner ? owner->saveState() : fmt::Bytes{};
    log::trace(stateKeptTrace, {static_cast<std::int64_t>(owner ? owner->instanceNumber() : 0),
                                static_cast<std::int64_t>(state.size()), trackOrderKey(),
                                static_cast<std::int64_t>(audioModificationIds().size())});
    return state;
}

fmt::Bytes InstanceBinding::captureState()
{
    return owner ? owner->saveStateForDocument() : fmt::Bytes{};
}

bool InstanceBinding::coversRegion(const PlaybackRegion* region) const
{
    if (!region)
        return false;
    if (inRegionMode())
        return holds(regions, const_cast<PlaybackRegion*>(region));
    if (tracks.empty())
        return true;
    return region->sequence &&
           std::ranges::any_of(tracks, [&](const CoveredTrack& each) { return each.track == region->sequence->id; });
}

bool InstanceBinding::hasRelevantRegion() const
{
    if (!controller)
        return false;
    const auto& document = controller->document();
    if (tracks.empty() && !inRegionMode())
        return !document.sources.empty();
    for (const auto& source : document.sources)
        for (const auto& modification : source->modifications)
            for (const auto& region : modification->regions)
                if (coversRegion(region.get()))
                    return true;
    return false;
}

void InstanceBinding::refreshTracks()
{
    std::vector<CoveredTrack> newTracks;
    std::vector<PlaybackRegion*> newRegions;
    TrackIdentity newOwner = noTrack;
    if (perEventHost && roles.playbackRenderer) {
        for (auto* region : roles.playbackRenderer->playbackRegions()) {
            if (!region || !region->sequence)
                continue;
            if (!holds(newRegions, region))
                newRegions.push_back(region);
            addTrack(newTracks, region->sequence);
        }
        // A renderer without usable regions for a moment leaves the assignment as it was.
        if (newRegions.empty())
            return;
        if (roles.editorView)
            newOwner = ownIdentity;
        else
            newRegions.clear();
    } else if (roles.editorRenderer) {
        for (const auto* sequence : roles.editorRenderer->regionSequences())
            addTrack(newTracks, sequence);
        for (const auto* region : roles.editorRenderer->playbackRegions())
            if (region)
                addTrack(newTracks, region->sequence);
    }
    std::ranges::stable_sort(newTracks, {}, &CoveredTrack::orderIndex);

    const TrackIdentity newIdentity = newOwner != noTrack ? newOwner
                                      : newTracks.empty() ? noTrack
                                                          : newTracks.front().track;
    const bool stillCovered =
        std::ranges::any_of(newTracks, [&](const CoveredTrack& each) { return each.track == identity; });
    if (identity != noTrack && identity != newIdentity && !stillCovered)
        keepDepartedTrack(static_cast<int>(KeepReason::TrackLeft));

    tracks = std::move(newTracks);
    regionOwner = newOwner;
    regions = std::move(newRegions);
    if (newIdentity != identity) {
        identity = newIdentity;
        blockRecord.seenVersion = 0;
        blockRecord.published = false;
        blockRecord.lastPublished.clear();
    }
}

void InstanceBinding::cacheTrackInfo()
{
    if (!controller || identity == noTrack || !isOwnerWithoutView())
        return;
    const auto editEvents = controller->editEventCount(), keptTracks = controller->keptTrackCount();
    if (identity == cache.track && editEvents == cache.editEvents && keptTracks == cache.keptTracks)
        return;
    auto ids = audioModificationIds();
    if (!ids.empty() || identity != cache.track) {
        cache.ids = std::move(ids);
        cache.name = trackName();
        cache.orderKey = trackOrderKey();
    }
    cache.track = identity;
    cache.editEvents = editEvents;
    cache.keptTracks = keptTracks;
}

void InstanceBinding::keepDepartedTrack(int reason)
{
    if (!controller || identity == noTrack)
        return;
    const auto instance = static_cast<std::int64_t>(owner ? owner->instanceNumber() : 0);
    if (!juce::MessageManager::existsAndIsCurrentThread()) {
        if (!roles.editorView)
            log::trace(departedKeptTrace, {instance, reason, static_cast<int>(KeepStatus::OffMessageThread)});
        return;
    }
    if (!isOwnerWithoutView())
        return;
    try {
        TrackRecord record{trackName(), trackOrderKey(), audioModificationIds(), {}};
        bool cacheUsed = false;
        if (record.ids.empty() && identity == cache.track && !cache.ids.empty()) {
            // The host has removed the track's objects already; the cache still has its keys.
            record.ids = cache.ids;
            if (record.name.empty())
                record.name = cache.name;
            cacheUsed = true;
        }
        const auto orderKey = record.order;
        const auto idCount = static_cast<std::int64_t>(record.ids.size());
        const auto result = controller->keepDepartedTrack(
            this, std::move(record), [this] { return captureStateForKeep(); }, adoptedDeparted);
        log::trace(departedKeptTrace, {instance, reason, static_cast<int>(result.status), result.stateBytes, orderKey,
                                       idCount, result.otherEligibleInstances, cacheUsed});
    } catch (const std::exception&) {
        log::trace(departedKeptTrace,
                   {instance, reason, static_cast<int>(KeepStatus::CaptureFailed), 0, trackOrderKey(), 0, 0, 0});
    }
}

void InstanceBinding::poll()
{
    pollAt(juce::Time::getMillisecondCounterHiRes());
}

void InstanceBinding::pollAt(double nowMs)
{
    if (!isBound() || !controller)
        return;
    refreshTracks();
    choosePeer(nowMs);
    decideRenderMode();
    readAheadWhileStopped();
    if (renderMode() == RenderMode::RegionPlayback)
        diagnostics.traceRegionStartup(diagnosticSources(), nowMs);
    diagnostics.drain(diagnosticSources(), nowMs);
    bool analysing = false;
    if (perEventHost) {
        refreshRendererReaders();
        publishRegionPlan();
        updateFollowedTrack();
        if (followed != noTrack) {
            importTrackState();
            diagnostics.traceOfflineWaits(diagnosticSources());
        } else if (isTrackOwner()) {
            runAnalysisSection();
            analysing = true;
        } else if (isEligibleOwner()) {
            importTrackState();
        }
    } else if (roles.editorRenderer) {
        runAnalysisSection();
        refreshRendererReaders();
        publishRegionPlan();
        analysing = true;
    } else {
        refreshRendererReaders();
        publishRegionPlan();
    }
    trackAnalysis.publishAwaited(analysing);
    if (renderMode() == RenderMode::TrackRender)
        warmUp.plan(renderLinks());
}

bool InstanceBinding::readTrackAudio(std::int64_t start, std::int64_t length, std::vector<float>& out, bool mean)
{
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
    if (controller != nullptr && controller->transport().hostPosition.load() >= 0)
        return controller->transport().hostPlaying.load();
    return owner != nullptr && owner->engine().hostPlaying();
}

AraDiagnostics::Sources InstanceBinding::diagnosticSources()
{
    AraDiagnostics::Sources sources{
        .instance = static_cast<std::int64_t>(owner ? owner->instanceNumber() : 0),
        .renderer = &trackRenderer,
        .warmUps = &warmUp.counters(),
        .document = controller,
        .trackOwner = isTrackOwner(),
        .regionPlanRanges = regionPlanRanges,
        .alignment = AraRenderer::checksLiveAlignment(renderLinks()) ? &trackRenderer.liveAlignment() : nullptr,
        .sampleRate = owner ? owner->sampleRate() : 0.0};
    if (owner) {
        sources.longestBlockMs = owner->longestBlockMs();
        sources.largestSample = owner->largestDocumentSample();
        const auto stems = owner->stems();
        sources.stemState = static_cast<std::int32_t>(stems.state);
        sources.stemsSettled = stems.settled;
        sources.stemsMissing = stems.missing;
        const auto plan = owner->engine().currentMapSnapshot();
        sources.kitMapReady = plan && plan->fullKitPlan;
    }
    return sources;
}

void InstanceBinding::readAheadWhileStopped()
{
    const auto current = renderMode();
    const bool aax = host.wrapper == HostProfile::Wrapper::Aax;
    if (!owner || !playback || !playback->isPrepared() ||
        !(current == RenderMode::RegionPlayback ||
          (current == RenderMode::TrackRender && !aax && !owner->isOffline())))
        return;
    const auto& shared = controller->transport();
    const auto position = shared.hostPosition.load();
    if (shared.hostPlaying.load() || position < 0)
        return;
    const double rate = owner->sampleRate();
    std::int64_t from = position, to = position + static_cast<std::int64_t>(2.0 * rate);
    if (current == RenderMode::TrackRender) {
        const auto latency = AraRenderer::engineLatency(*owner);
        const auto preroll = AraRenderer::prerollLength(rate, controller->trackStores().tailSeconds(), false, latency);
        const auto ahead = AraRenderer::stoppedReadAhead(position, latency, preroll, trackRenderer.plannedTarget.load(),
                                                         trackRenderer.plannedLatency.load(), rate);
        from = ahead.from;
        to = ahead.to;
    }
    const EditLock::ReadScope guard(controller->editLock());
    if (guard.entered())
        playback->planReads(from, to);
}

void InstanceBinding::refreshRendererReaders()
{
    if (renderMode() == RenderMode::EditorInsert && owner) {
        const AraRenderer::Links links{
            .port = owner, .document = controller, .editor = roles.editorRenderer, .mode = renderMode()};
        trackRenderer.refreshInsertReaders(links, owner->blockSize(), owner->sampleRate());
    }
    if (!playback || !playback->isPrepared() || !controller)
        return;
    const bool missing = std::ranges::any_of(playback->playbackRegions(), [&](const PlaybackRegion* region) {
        const auto* source = region ? region->source() : nullptr;
        return source && !playback->readerCache().contains(source->id);
    });
    if (!missing && !playback->fallbackReadersStale())
        return;
    // The audio thread reads the map under the reader side of the same lock, so the swap waits for its block.
    const double started = juce::Time::getMillisecondCounterHiRes();
    {
        const EditScope edit(controller->editLock());
        playback->refreshFallbackReaders();
    }
    controller->noteReaderRefresh(static_cast<float>(juce::Time::getMillisecondCounterHiRes() - started));
}

void InstanceBinding::publishRegionPlan()
{
    if (!playback || !owner || !controller || identity == noTrack)
        return;
    const auto collected = trackAnalysis.collectRegions();
    const auto& played = playback->playbackRegions();
    std::vector<bool> marked(collected.spans.size(), false);
    std::uint64_t hash = 0x14650fb0739d0383ULL;
    const auto mix = [&hash](std::uint64_t value) { hash = (hash ^ value) * 0x100000001b3ULL; };
    for (std::size_t index = 0; index < collected.spans.size(); ++index) {
        const auto& span = collected.spans[index];
        const auto* region = index < collected.regions.size() ? collected.regions[index] : nullptr;
        const bool plays = region && std::ranges::find(played, region) != played.end();
        mix(static_cast<std::uint64_t>(span.start));
        mix(static_cast<std::uint64_t>(span.end));
        mix(static_cast<std::uint64_t>(span.ordinal));
        mix(plays ? 1 : 2);
        marked[index] = plays;
    }
    if (hash == regionPlanHash && regionPlanRanges >= 0)
        return;
    regionPlanHash = hash;

    std::vector<core::Range> ranges;
    for (const auto& segment : flattenRegions(collected.spans, regionsExtent(collected.spans))) {
        // A segment points at the span that wins there.
        if (segment.region == nullptr || !marked[static_cast<std::size_t>(segment.region - collected.spans.data())])
            continue;
        if (!ranges.empty() && ranges.back().end == segment.start)
            ranges.back().end = segment.end;
        else
            ranges.push_back({segment.start, segment.end});
    }
    regionPlanRanges = static_cast<std::int64_t>(ranges.size());
    owner->engine().installHitWindows(std::make_shared<const core::RangeSet>(ranges));
}

void InstanceBinding::runAnalysisSection()
{
    cacheTrackInfo();
    if (takeOverDepartedTrack())
        return;
    if (perEventHost)
        publishTrackState();
    fetchTrackBlock();
    if (!owner)
        return;
    trackAnalysis.followChangedSources();
    const bool editEventsCounted = trackAnalysis.summariseEditEvents();
    trackAnalysis.advanceDocumentState(editEventsCounted);
    trackAnalysis.curves().poll(juce::Time::getMillisecondCounterHiRes());
    trackAnalysis.retryUnreadableSources();
    trackAnalysis.refineWhenIdle();
}

bool InstanceBinding::takeOverDepartedTrack()
{
    if (adoptedDeparted || identity == noTrack || controller->trackBook().empty())
        return false;
    const auto self = controller->linkIdentity(this);
    const auto& book = controller->trackBook();
    bool candidate = false;
    for (std::size_t i = 0; i < book.size() && !candidate; ++i)
        candidate = !book.isClaimed(i) && (!book.slot(i).claimedByInstance || book.slot(i).admits(self));
    if (!candidate || !isOwnerWithoutView())
        return false;

    const TrackRecord query{trackName(), trackOrderKey(), audioModificationIds(), {}};
    std::vector<TrackIdentity> covered;
    for (const auto& each : tracks)
        covered.push_back(each.track);
    AraDocumentController6::MatchNotes notes;
    auto taken = controller->takeDepartedTrack(query, covered, &notes, this);
    const auto instance = static_cast<std::int64_t>(owner ? owner->instanceNumber() : 0);
    if (notes.present && !adoptionLogged) {
        adoptionLogged = true;
        log::trace(adoptionNotesTrace,
                   {instance, notes.newTrack, notes.nameMatches, trackOrderKey(), notes.storedOrder});
    }
    if (!taken)
        return false;
    adoptedDeparted = true;
    adoptedPending = taken->pending;
    std::int64_t remapped = 0;
    if (owner) {
        owner->restoreState(taken->state);
        auto& store = owner->map().store;
        remapped = remapSourceTags(store.trackMap, taken->sourceKeyRemaps) +
                   remapSourceTags(store.kitMap, taken->sourceKeyRemaps);
    }
    log::trace(departedTakenTrace, {instance, static_cast<std::int64_t>(taken->state.size()), trackOrderKey(),
                                    taken->pending, remapped, taken->keptByInstance});
    return true;
}

bool InstanceBinding::applyMapBlock(const fmt::Bytes& bytes)
{
    const juce::ScopedLock state(owner->stateLock());
    const auto status = owner->map().readStateBlock(bytes);
    if (!status) {
        log::trace(mapBlockRefusedTrace, {owner->instanceNumber(), static_cast<int>(status.code)});
        return false;
    }
    owner->map().rebuildMap();
    owner->refreshLatency();
    return true;
}

void InstanceBinding::fetchTrackBlock()
{
    fmt::Bytes bytes;
    bool fromArchive = false;
    const auto fetched = controller->fetchTrackMapBlock(identity, blockRecord, bytes, fromArchive);
    // The restored document's block has gone where it belongs: a later restore is no longer in its way.
    if (controller->restoreFollowUpPending() && !controller->trackStores().hasParkedBlob())
        controller->restoreFollowUpDone();
    const auto instance = static_cast<std::int64_t>(owner ? owner->instanceNumber() : 0);
    if (fetched == MapBlockFetch::NewerButEmpty) {
        log::trace(mapBlockEmptyTrace, {instance});
        return;
    }
    if (fetched != MapBlockFetch::Newer || !owner)
        return;
    const bool wasEmpty = mapIsEmpty();
    bool applied = false, storedOwn = false;
    if (!mapRestoredFromHostState && !bytes.empty() && wasEmpty) {
        applied = applyMapBlock(bytes);
        mapImported = mapImported || applied;
    } else {
        // What this instance has, from the host's state or its own analysis, wins for the track.
        storedOwn = storeMapBlock(fromArchive);
    }
    log::trace(mapBlockFetchedTrace,
               {instance, mapRestoredFromHostState, fromArchive, wasEmpty, applied, storedOwn, mapImported});
}

bool InstanceBinding::storeMapBlock(bool force)
{
    if (!controller)
        return false;
    return controller->storeTrackMapBlock(identity, blockRecord, exportMapBlock(), force);
}

void InstanceBinding::updateFollowedTrack()
{
    if (!perEventHost || !roles.playbackRenderer || identity == noTrack || !controller)
        return;
    const bool aax = host.wrapper == HostProfile::Wrapper::Aax;
    const auto source =
        controller->findFollowSource(identity, aax ? nullptr : &roles.playbackRenderer->playbackRegions());
    const auto* ownState = controller->trackStores().sharedState(identity);
    const bool hasOwnState = ownState && ownState->version > 0;
    const auto& links = controller->instances().links();
    const bool shown = std::ranges::any_of(
        links, [&](const AraInstanceLink* link) { return link->hasEditorRole() && link->trackIdentity() == identity; });
    const TrackIdentity follow = !hasOwnState && !shown ? source.track : noTrack;
    int kind = -1;
    if (follow != followed) {
        followed = follow;
        importedVersion = 0;
        importedState.clear();
        blockRecord.seenVersion = 0;
        blockRecord.published = false;
        blockRecord.lastPublished.clear();
        kind = follow != noTrack ? 1 : 2;
    } else if (follow == noTrack && identity != lastTrackSeen && !hasOwnState && !shown && source.regions > 0) {
        kind = 0;
    }
    followChecked = true;
    if (kind < 0)
        return;
    lastTrackSeen = identity;
    log::trace(followTrace,
               {static_cast<std::int64_t>(owner ? owner->instanceNumber() : 0), kind, trackOrderKey(),
                source.regions, source.aliased, source.ownedElsewhere, source.sourceOrder});
}

std::int64_t remapSourceTags(map::HitMap& bank, const SourceKeyRemaps& pairs)
{
    std::int64_t changed = 0;
    for (auto& edit : bank.edits) {
        const auto tag = static_cast<std::int32_t>(edit.sourceId);
        if (tag == 0)
            continue;
        const auto pair = std::ranges::find(pairs, tag, &SourceKeyRemap::oldKey);
        if (pair == pairs.end() || pair->newKey == 0 || pair->newKey == tag)
            continue;
        edit.sourceId = static_cast<std::uint32_t>(pair->newKey);
        ++changed;
    }
    return changed;
}

bool sessionStatesEqual(state::SessionState a, state::SessionState b)
{
    a.parameters.clear();
    b.parameters.clear();
    return a == b;
}

fmt::Bytes InstanceBinding::buildSharedStateBlock()
{
    if (!owner)
        return {};
    auto session = owner->captureSettings();
    session->lock = {};
    session->instanceLane.present = true;
    session->instanceLane.lane = static_cast<std::uint8_t>(std::clamp(owner->currentLane(), 0, 5));
    return state::writeStateBlock(*session);
}

void InstanceBinding::publishTrackState()
{
    if (!controller || identity == noTrack || !owner)
        return;
    // A new kit analysis reaches the track's other instances at once.
    const auto& kitMap = owner->map().store.kitMap;
    const auto sourceKey =
        reinterpret_cast<std::uintptr_t>(&kitMap) ^ (static_cast<std::uint64_t>(kitMap.passOption) * 2);
    if (sourceKey != publishedSourceKey) {
        publishedSourceKey = sourceKey;
        storeMapBlock(false);
    }
    if (++publishTick % publishEveryTicks != 0)
        return;
    if (auto bytes = buildSharedStateBlock(); bytes != publishedState) {
        publishedState = bytes;
        warmUp.noteStateDigest(publishedState);
        controller->storeTrackState(identity, std::move(bytes));
    }
    const auto claimed = controller->claimModifications(
        identity, inRegionMode() && roles.playbackRenderer ? &roles.playbackRenderer->playbackRegions() : nullptr);
    if (claimed > 0)
        log::trace(modificationsClaimedTrace, {static_cast<std::int64_t>(owner ? owner->instanceNumber() : 0),
                                               claimed, trackOrderKey()});
    publishPrerollLength();
}

void InstanceBinding::publishPrerollLength()
{
    double longest = 0.0;
    const auto& engine = owner->engine();
    const auto measure = [&](const engine::InstrumentPtr& instrument) {
        const auto source = instrument ? instrument->activeSource() : nullptr;
        if (!source || instrument->rate <= 0)
            return;
        for (int sample = 0; sample < instrument->sampleCount; ++sample)
            longest = std::max(longest, static_cast<double>(source->numFrames(static_cast<std::uint32_t>(sample))) /
                                            instrument->rate);
    };
    for (int lane = 0; lane < core::laneCount; ++lane) {
        measure(engine.laneInstrument(lane));
        for (int slot = 0; slot < core::stackSlotCount; ++slot)
            measure(engine.slotInstrument(lane, slot));
    }
    if (const int notified = controller->setTrackPrerollLength(identity, longest); notified > 0)
        log::trace(prerollTrace, {static_cast<std::int64_t>(owner->instanceNumber()), longest,
                                  controller->trackStores().tailSeconds(), notified});
}

bool InstanceBinding::applyParametersOnly(const state::SessionState& imported)
{
    owner->setParametersQuietly(imported.parameters);
    return true;
}

void InstanceBinding::importTrackState()
{
    const TrackIdentity source = followed != noTrack ? followed : identity;
    if (source == noTrack || !controller || !owner)
        return;
    const auto* shared = controller->trackStores().sharedState(source);
    if (shared && shared->version != 0 && shared->version != importedVersion) {
        importedVersion = shared->version;
        const auto bytes = shared->bytes;
        state::SessionState incoming, previous;
        const bool ok = bool(state::readStateBlock(bytes, incoming));
        importedParametersOnly = ok && !importedState.empty() && state::readStateBlock(importedState, previous) &&
                                 sessionStatesEqual(incoming, previous);
        if (importedParametersOnly)
            applyParametersOnly(incoming);
        else if (ok)
            owner->restoreState(bytes);
        importedState = bytes;
        log::trace(stateImportedTrace, {static_cast<std::int64_t>(owner->instanceNumber()), importedVersion,
                                        importedParametersOnly, static_cast<std::int64_t>(bytes.size())});
    }
    importTrackMapBlock(source);
}

void InstanceBinding::importTrackMapBlock(TrackIdentity source)
{
    controller->handOffDocumentBlob();
    const auto* entry = controller->trackStores().mapBlock(source);
    if (!entry || entry->version <= blockRecord.seenVersion || entry->owner == blockRecord.owner)
        return;
    blockRecord.seenVersion = entry->version;
    if (!entry->bytes.empty())
        (void)applyMapBlock(entry->bytes);
}

} // namespace bt6::ara
