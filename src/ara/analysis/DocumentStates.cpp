// The document's side of the track analysis: which state of the document the analysis belongs to, what a change of
// it does to the analysis, and the poll's other duties towards it.

#include "ara/analysis/AraAnalysis.h"

#include "ara/instance/InstanceBinding.h"
#include "ara/read/HostReaders.h"
#include "core/log/Log.h"
#include "engine/DrumEngine.h"

#include <array>
#include <bit>
#include <cmath>
#include <string_view>

namespace bt6::ara {

namespace {

enum TraceCode : std::uint16_t {
    changedSourcesTrace = 0x0405,
    editEventsTrace = 0x0406,
    restoredMapAdoptedTrace = 0x0407,
    restoredMapRefusedTrace = 0x0408,
    noRelevantRegionTrace = 0x040A,
    analysisDroppedTrace = 0x041B,
    requeuedTrace = 0x042F,
    editsFollowedTrace = 0x0430,
    settledReplanTrace = 0x0432,
    signatureAdoptedTrace = 0x0433,
    retryTrace = 0x043E,
};

// JobSource.cpp starts from the same value and prime but works byte by byte. This one takes a
// whole word per step, so the two hashes differ for the same data and must not be compared.
constexpr std::uint64_t signatureStart = 0x14650fb0739d0383;
constexpr std::uint64_t signaturePrime = 0x100000001b3;
constexpr double hostQuietMs = 250.0;
// Multiplied by the map's decimation in restoredMapFits: a decimation of 4 allows 4 * 256 = 1024
// samples of slack.
constexpr std::int64_t marginStepsPerFactor = 256;

/// FNV over whole 64-bit words, with the bytes of a text where the document's ids are folded in.
class WordMix {
public:
    // The multiplication comes after the xor, so the same words in another order give another
    // hash. Callers must keep a fixed order.
    WordMix& mix(std::uint64_t word) noexcept
    {
        hash = (hash ^ word) * signaturePrime;
        return *this;
    }
    // Takes the bit pattern, not a rounded value, so the smallest shift of a region shows. It also
    // means that 0.0 and -0.0 count as different.
    WordMix& mix(double value) noexcept { return mix(std::bit_cast<std::uint64_t>(value)); }
    // Goes through unsigned char so that bytes from 0x80 up do not become sign-extended words. The
    // length is not part of it; documentSignature mixes that in separately to mark where the text
    // ends.
    WordMix& fold(std::string_view text) noexcept
    {
        for (const char c : text)
            mix(static_cast<std::uint64_t>(static_cast<unsigned char>(c)));
        return *this;
    }
    std::uint64_t value() const noexcept { return hash; }

private:
    std::uint64_t hash = signatureStart;
};

// The position of a name is the position of its count in the trace, so reordering changes what a
// logged column means. EditEventSummary.cpp holds an equal table that has to stay in step.
constexpr std::array<std::string_view, 9> editEventNames{
    "source-added",       "source-removed",     "region-added",     "region-removed", "region-destroyed",
    "source-deactivated", "source-reactivated", "source-destroyed", "region-updated",
};

// Halves go up on both sides of zero: 2.5 gives 3 and -2.5 gives -2, where std::llround would give
// -3. Positions before the timeline's start therefore round the same way as those after it.
std::int64_t roundedSamples(double value) noexcept
{
    return static_cast<std::int64_t>(std::floor(value + 0.5));
}

} // namespace

// Hashes the active sources, the active covered regions and the count of edit events into one
// number that stands for the present document. It returns 0 when no document is bound. It walks
// the whole document on each call and changes nothing.
std::uint64_t AraAnalysis::documentSignature() const
{
    const auto* controller = binding.document();
    if (controller == nullptr)
        return 0;
    // With a filter, a source that has no covered region is left out. Without one it stays in, so
    // adding a source that no region uses yet still changes the signature.
    const bool filtered = !binding.coveredTracks().empty() || binding.inRegionMode();

    struct RegionRecord {
        std::uint64_t sourceIndex;
        const PlaybackRegion* region;
        bool deactivated;
    };
    std::vector<const AudioSource*> sources;
    std::vector<RegionRecord> regions;
    for (const auto& source : controller->document().sources) {
        std::vector<RegionRecord> own;
        for (const auto& modification : source->modifications)
            for (const auto& region : modification->regions)
                if (binding.coversRegion(region.get()))
                    own.push_back({sources.size(), region.get(), modification->deactivated || source->deactivated});
        if (filtered && own.empty())
            continue;
        sources.push_back(source.get());
        regions.insert(regions.end(), own.begin(), own.end());
    }

    WordMix hash;
    for (const AudioSource* source : sources) {
        // A deactivated source is skipped here but keeps its place in the list, so the indices
        // mixed in for the regions of later sources do not shift.
        if (source->deactivated)
            continue;
        // A constant word opens each record, with a different one for sources, for regions and for
        // the closing count, so that one kind of record is not taken for another.
        hash.mix(std::uint64_t{0x5352}).fold(source->persistentId);
        hash.mix(static_cast<std::uint64_t>(source->persistentId.size()))
            .mix(source->sampleRate)
            .mix(static_cast<std::uint64_t>(source->sampleCount));
    }
    for (const auto& [sourceIndex, region, deactivated] : regions) {
        if (deactivated)
            continue;
        hash.mix(std::uint64_t{0x5052}).mix(sourceIndex);
        hash.mix(region->startInPlaybackSeconds)
            .mix(region->durationInPlaybackSeconds)
            .mix(region->startInModificationSeconds)
            .mix(region->durationInModificationSeconds);
        // A region without a sequence mixes in noObject, so putting it on a sequence or taking it
        // off changes the signature.
        hash.mix(static_cast<std::uint64_t>(region->sequence ? region->sequence->id : noObject));
    }
    // With equal sources and regions, a different edit count still gives a different signature. An
    // edit that leaves these fields alone is therefore noticed too.
    return hash.mix(std::uint64_t{0x4550}).mix(controller->editEventCount()).value();
}

// Asks only about the port's current lane, whereas coverageComplete asks about the coverage as a
// whole. Both need a bound port; advanceDocumentState returns early when there is none.
bool AraAnalysis::laneComplete()
{
    auto& port = *binding.port();
    return port.map().store.trackCoverage.isLaneComplete(port.currentLane());
}

bool AraAnalysis::coverageComplete()
{
    return binding.port()->map().store.trackCoverage.isComplete();
}

// Decides whether a restored map can belong to the present regions, by two tests: each hit of an
// enabled lane must lie in or near a region, and the map's length must match the end of the
// regions. A document without regions refuses the map as soon as it has a hit.
bool AraAnalysis::restoredMapFits()
{
    const auto collected = collectRegions();
    const auto& store = binding.port()->map().store;
    // A decimation below 1 counts as 1, so the margin is at least 256 samples.
    const std::int64_t margin = std::max(1, store.decimation) * marginStepsPerFactor;
    const auto near = [&](std::int64_t position) {
        return std::ranges::any_of(collected.spans, [&](const RegionSpan& span) {
            // With a margin of 256, a region from 1000 to 5000 accepts hits from 744 up to and
            // including 5255.
            return position >= span.start - margin && position < span.end + margin;
        });
    };
    // Hits in disabled lanes are not looked at, so they cannot cause a refusal.
    for (int lane = 0; lane < core::laneCount; ++lane)
        if (store.trackMap.isEnabled(lane))
            for (const auto& hit : store.trackMap.hitsIn(lane))
                if (!near(hit.position))
                    return false;
    const std::int64_t regionsEnd = regionsExtent(collected.spans), length = store.trackMap.timelineLength;
    // Both lengths must be at least 1. Otherwise an empty map and an empty document would match
    // with a difference of 0.
    return regionsEnd >= 1 && length >= 1 && std::abs(length - regionsEnd) <= margin;
}

// Makes a plan but starts no job from it: only the uncovered ranges are taken over, as the
// layout's document spans.
void AraAnalysis::keepUncoveredRanges()
{
    auto& session = binding.port()->map();
    const auto plan = planDocumentAnalysis(collectRegions().spans, session.store.trackCoverage.laneEnabled);
    session.layout.setDocumentSpans(map::RangeSet(plan.uncoveredRanges));
}

// Builds the same position map as carryOverMovedAudio but only asks the layout about it, so it can
// be called before deciding on a pass.
bool AraAnalysis::regionsMoved(bool afterFreshPass)
{
    const auto positions = buildSourcePositionMap(collectRegions(), binding.port()->sampleRate(), regionIds);
    return binding.port()->map().layout.needsDocumentPass(positions, afterFreshPass);
}

// Gathers the facts once and hands them to the document's state machine, together with this object
// to act on. The facts are a snapshot: what a step does to the map or the document shows in them
// only at the next call.
void AraAnalysis::advanceDocumentState(bool editEventsCounted)
{
    auto* owner = binding.port();
    if (owner == nullptr || binding.document() == nullptr)
        return;
    const DocumentFacts facts{.signature = documentSignature(),
                              .editEventsCounted = editEventsCounted,
                              .relevantRegion = binding.hasRelevantRegion(),
                              .mapFromHost = binding.mapRestoredFromHost() || binding.mapWasImported(),
                              .restoredMapMustFit = binding.inRegionMode() || binding.adoptedRecordFlag(),
                              .hostPlaying = owner->engine().hostPlaying(),
                              .kitMode = binding.inputModeCode() == InputModeCode::Kit};
    document.step(facts, *this);
}

// Clears the onset memory alone; the hits of the lanes stay as they are.
void AraAnalysis::forgetOnsets()
{
    for (auto& lane : binding.port()->map().store.trackMap.lanes)
        lane.onsetMemory.clear();
}

void AraAnalysis::markPlaybackSeen()
{
    binding.port()->map().store.playbackSeen = true;
}

void AraAnalysis::noteIdle()
{
    log::trace(noRelevantRegionTrace, {instance()});
}

void AraAnalysis::noteRestoredMapKept(std::uint64_t signature)
{
    log::trace(restoredMapAdoptedTrace, {instance(), static_cast<std::int64_t>(signature),
                                         binding.mapRestoredFromHost(), binding.mapWasImported()});
}

void AraAnalysis::noteRestoredMapRefused(bool bound, bool wanted, bool fits)
{
    log::trace(restoredMapRefusedTrace, {instance(), bound, wanted, fits});
}

void AraAnalysis::noteSettledReplan(std::uint64_t signature)
{
    log::trace(settledReplanTrace,
               {instance(), static_cast<std::int64_t>(signature), std::ssize(collectRegions().spans)});
}

void AraAnalysis::noteSignatureAdopted(std::uint64_t signature)
{
    log::trace(signatureAdoptedTrace,
               {instance(), static_cast<std::int64_t>(signature), std::ssize(collectRegions().spans)});
}

// Takes the analysis back to that of a document without regions. The order matters: results are
// moved and pruned first, then requests and jobs are withdrawn, then the bookkeeping starts
// afresh, and only then is the map rebuilt and stored.
void AraAnalysis::dropAnalysis()
{
    auto* owner = binding.port();
    auto& session = owner->map();
    resetLiveAnalysis();

    // The empty collection leaves no source with a place on the timeline.
    carryOverMovedAudio({}, false);
    const auto report = pruneOutsideDocument(session, {}, session.store.trackMap.passOption + 1);
    // This call collects the regions itself, so it works from the real document and not from the
    // empty collection used above.
    refreshRegionSignatures(false);

    giveBackRequests();
    if (runner)
        runner->clearPending();
    session.finishing.cancelLaneJobs(true);

    ++serial;
    outstanding = 0;
    // Clearing these closes retryUnreadableSources until a source is noted again. The change value
    // taken below becomes the one that later changes are compared with.
    retryPending = false;
    retrySources.clear();
    identityAtPass = changeValue();

    // The length must be 0 before the rebuild, and storing comes last so that the stored block
    // holds the emptied map and not the old one.
    session.setTimelineLength(0);
    session.rebuildMap();
    session.syncFromProcessor();
    owner->refreshLatency();
    const bool stored = binding.storeTrackMapBlock(false);
    log::trace(analysisDroppedTrace, {instance(), static_cast<std::int64_t>(document.analysed), report.hitsRemoved,
                                      report.editsDetached, report.rangesCleared, report.extent, stored});
}

// Lets the layout follow audio that has moved on the timeline, with the new place of each source
// as its guide. A trace is written only when something was bound, moved, lost or reattached.
void AraAnalysis::carryOverMovedAudio(const CollectedRegions& collected, bool keep)
{
    auto& port = *binding.port();
    auto positions = buildSourcePositionMap(collected, port.sampleRate(), regionIds);
    const auto stats = port.map().layout.applyDocumentPass(std::move(positions), keep);
    // Other changes do not rebuild the map here; dropAnalysis, for one, does so itself at its end.
    if (stats.kitChanges > 0)
        port.map().rebuildMap();
    if (stats.bound != 0 || stats.moved != 0 || stats.lost != 0 || stats.reattached != 0)
        log::trace(editsFollowedTrace,
                   {instance(), static_cast<std::int64_t>(stats.moved), static_cast<std::int64_t>(stats.lost),
                    static_cast<std::int64_t>(stats.reattached), static_cast<std::int64_t>(stats.bound)});
}

// Gives the session a fingerprint for each span, so that it can name the stretches whose content
// differs from what it knew. The rest of the method only logs these stretches.
void AraAnalysis::refreshRegionSignatures(bool keep)
{
    auto& session = binding.port()->map();
    const auto collected = collectRegions();
    std::vector<std::uint64_t> fingerprints;
    // The lists run in parallel. A span without a region gets 0 and not a gap, as skipping it
    // would pair later fingerprints with the wrong spans.
    for (std::size_t i = 0; i < collected.spans.size(); ++i)
        fingerprints.push_back(
            collected.regions[i] ? regionFingerprint(*collected.regions[i], collected.spans[i].unstretched) : 0);
    const auto changed = session.kitPasses.applyHostSpans(regionSignatureSegments(collected.spans, fingerprints), keep);
    if (changed.empty())
        return;
    std::int64_t total = 0;
    for (const auto range : changed)
        total += range.length();
    log::trace(requeuedTrace, {instance(), std::ssize(changed.ranges()), total, changed.ranges().front().start,
                               changed.ranges().back().end});
}

// Finds the sources whose signal changed since the last call by comparing change counts, discards
// what was analysed under their covered regions and starts a pass for it. The first call only
// records the counts.
void AraAnalysis::followChangedSources()
{
    auto* controller = binding.document();
    auto& port = *binding.port();
    auto& changes = controller->sourceChanges();
    // The counts read below, not the marks cleared here, decide which sources changed.
    changes.clearChanged();
    const bool filtered = !binding.coveredTracks().empty() || binding.inRegionMode();

    std::map<ObjectId, std::uint64_t> generations;
    std::vector<const AudioSource*> changed;
    for (const auto& source : controller->document().sources) {
        // The same filter as in documentSignature, though a deactivated source counts here as
        // well.
        const bool counts = !filtered || std::ranges::any_of(source->modifications, [&](const auto& modification) {
            return std::ranges::any_of(modification->regions,
                                       [&](const auto& region) { return binding.coversRegion(region.get()); });
        });
        if (!counts)
            continue;
        const auto generation = changes.changeCount(source->id);
        generations[source->id] = generation;
        // A source seen for the first time is not a change. One known with count 3 that now has 4
        // is.
        if (const auto known = sourceGenerations.find(source->id);
            known != sourceGenerations.end() && known->second != generation)
            changed.push_back(source.get());
    }
    // Replaced before the early return, so the counts are remembered even when nothing changed.
    // Sources that left the document or the filter are forgotten and count as new if they come
    // back.
    sourceGenerations = std::move(generations);
    if (changed.empty())
        return;

    resetLiveAnalysis();
    const double rate = port.sampleRate();
    map::RangeSet ranges;
    std::int64_t detached = 0;
    for (const AudioSource* source : changed)
        for (const auto& modification : source->modifications)
            for (const auto& region : modification->regions) {
                if (!binding.coversRegion(region.get()))
                    continue;
                // Both edges are rounded, not the start and the length, so neither is off by more
                // than half a sample. At 48000 Hz a region at 0.5 s lasting 0.25 s gives 24000 to
                // 36000.
                const map::Range range{
                    roundedSamples(rate * region->startInPlaybackSeconds),
                    roundedSamples((region->startInPlaybackSeconds + region->durationInPlaybackSeconds) * rate)};
                std::int64_t count = 0;
                invalidateAnalysedRange(port.map(), range, &count);
                detached += count;
                ranges.add(range);
            }

    // The session forgets what it knew of the stretches, and the pass below analyses them again.
    port.map().kitPasses.invalidateHostRanges(ranges);
    // Disabled lanes are marked as well, so their old coverage does not pass for current if they
    // are enabled later.
    for (int lane = 0; lane < core::laneCount; ++lane)
        for (const auto range : ranges)
            port.map().store.trackCoverage.markStale(lane, range);
    // The set is empty when a changed source has no covered region; front() and back() below need
    // at least one range.
    if (!ranges.empty()) {
        std::int64_t total = 0;
        for (const auto range : ranges)
            total += range.length();
        log::trace(requeuedTrace, {instance(), std::ssize(ranges.ranges()), total, ranges.ranges().front().start,
                                   ranges.ranges().back().end});
    }
    port.map().rebuildMap();
    log::trace(changedSourcesTrace, {instance(), std::ssize(changed), detached});
    // Comes last because the pass must find the ranges already stale and the map rebuilt.
    runDocumentPass(false, {}, false);
}

// Takes the waiting events from the document and logs one trace with a count for each kind. The
// events "region-added+region-updated" and "region-added" give 2 for region-added and 1 for
// region-updated.
bool AraAnalysis::summariseEditEvents()
{
    auto* controller = binding.document();
    const auto events = controller->takeEditEvents();
    // A single empty text counts as no event. Two or more texts pass even when all are empty, and
    // then log zeros.
    const bool any = events.size() > 1 || (events.size() == 1 && std::string_view(events.front()).size() > 0);
    if (!any)
        return false;
    std::array<std::int64_t, editEventNames.size()> counts{};
    std::int64_t unknown = 0;
    for (const char* event : events) {
        std::string_view rest(event);
        while (true) {
            const auto cut = rest.find('+');
            const auto token = rest.substr(0, cut);
            if (!token.empty()) {
                const auto match = std::ranges::find(editEventNames, token);
                if (match != editEventNames.end())
                    ++counts[static_cast<std::size_t>(match - editEventNames.begin())];
                else
                    ++unknown;
            }
            if (cut == std::string_view::npos)
                break;
            // After a trailing '+' the rest is empty; the next turn finds no token and ends the
            // loop.
            rest.remove_prefix(cut + 1);
        }
    }
    diag::TraceArgs args{instance(), static_cast<std::int64_t>(controller->editEventCount()),
                         !controller->document().sources.empty()};
    for (const auto count : counts)
        args.add(count);
    args.add(unknown);
    log::trace(editEventsTrace, args);
    return true;
}

// Starts another pass once a source that could not be read has become readable. While a condition
// fails, retryPending stays set and a later call tests again.
void AraAnalysis::retryUnreadableSources()
{
    if (!retryPending || !binding.hasRelevantRegion())
        return;
    const bool readable = std::ranges::any_of(retrySources, [&](const auto& id) { return sampleAccessEnabled(id); });
    const bool blocked = binding.inputModeCode() == InputModeCode::Kit || document.freshPassOwed;
    // An unchanged document is not tried again, which keeps the poll from repeating the same
    // failing pass. Work still outstanding, Kit mode or an owed fresh pass also holds the retry
    // back.
    if (changeValue() == identityAtPass || !readable || outstanding > 0 || blocked)
        return;
    log::trace(retryTrace, {instance(), std::ssize(retrySources), static_cast<std::int64_t>(changeValue())});
    ++retryPasses;
    runDocumentPass(false, {}, false);
}

// Starts the postponed lane passes once the host has stopped and its last render read is more than
// 250 ms old: a read 200 ms ago still holds them back. The flag is cleared first, so one request
// starts them once.
void AraAnalysis::refineWhenIdle()
{
    auto& port = *binding.port();
    if (!idleRefinePending || port.engine().hostPlaying() ||
        juce::Time::getMillisecondCounterHiRes() - lastRenderReadMs().load() <= hostQuietMs)
        return;
    idleRefinePending = false;
    port.map().finishing.startLanePasses();
}

} // namespace bt6::ara
