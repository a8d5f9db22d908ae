/*
 * Looks after an instance's audio playback outside the audio callback, working from the links
 * handed to each call. Reader refreshes take the edit lock exclusively and read-ahead takes its
 * reader side, so the two never touch the playback renderer's readers at once. The region plan
 * goes another way: the analysis's spans are reduced to the ranges this instance's playback
 * renderer plays, and the engine receives them as its hit windows. Only that plan leaves state
 * here, a hash and a range count that stop an unchanged plan from being installed again.
 */
#include "ara/instance/PlaybackUpkeep.h"

#include "ara/analysis/AraAnalysis.h"
#include "ara/controller/AraDocumentController6.h"
#include "ara/instance/InstanceBinding.h"
#include "ara/render/AraPlaybackRenderer6.h"
#include "engine/DrumEngine.h"

#include <algorithm>

namespace bt6::ara {

// The insert's readers come first because an instance in that mode may have no playback renderer,
// and the check after it would return before reaching them.
void PlaybackUpkeep::refreshReaders(const AraRenderer::Links& links)
{
    auto* const owner = links.port;
    auto* const controller = links.document;
    auto* const playback = links.playback;
    if (links.mode == RenderMode::EditorInsert && owner)
        renderer.refreshInsertReaders(links, owner->blockSize(), owner->sampleRate());
    if (!playback || !playback->isPrepared() || !controller)
        return;
    // A region without a source needs no reader, so it does not count as missing. Checking before
    // locking keeps a call with nothing to do from holding up the audio thread.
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
    // The time noted includes the wait for the lock as well as the refresh itself.
    controller->noteReaderRefresh(static_cast<float>(juce::Time::getMillisecondCounterHiRes() - started));
}

void PlaybackUpkeep::readAheadWhileStopped(const AraRenderer::Links& links)
{
    auto* const owner = links.port;
    auto* const controller = links.document;
    auto* const playback = links.playback;
    const auto current = links.mode;
    const bool aax = links.aax;
    if (!owner || !playback || !playback->isPrepared() ||
        !(current == RenderMode::RegionPlayback || (current == RenderMode::TrackRender && !aax && !owner->isOffline())))
        return;
    const auto& shared = controller->transport();
    // A negative position means there is no place to read ahead of.
    const auto position = shared.hostPosition.load();
    if (shared.hostPlaying.load() || position < 0)
        return;
    const double rate = owner->sampleRate();
    // At 48000 Hz a host stopped at sample 96000 gets the window 96000 to 192000.
    std::int64_t from = position, to = position + static_cast<std::int64_t>(2.0 * rate);
    if (current == RenderMode::TrackRender) {
        const auto latency = AraRenderer::engineLatency(*owner);
        const auto preroll = AraRenderer::prerollLength(rate, controller->trackStores().tailSeconds(), false, latency);
        const auto ahead = AraRenderer::stoppedReadAhead(position, latency, preroll, renderer.plannedTarget.load(),
                                                         renderer.plannedLatency.load(), rate);
        from = ahead.from;
        to = ahead.to;
    }
    const EditLock::ReadScope guard(controller->editLock());
    // When the scope is not entered nothing is planned; the next call works out its window afresh.
    if (guard.entered())
        playback->planReads(from, to);
}

void PlaybackUpkeep::publishRegionPlan(const AraRenderer::Links& links, TrackIdentity track)
{
    auto* const owner = links.port;
    auto* const playback = links.playback;
    if (!playback || !owner || !links.document || track == noTrack)
        return;
    const auto collected = links.analysis->collectRegions();
    const auto& played = playback->playbackRegions();
    std::vector<bool> marked(collected.spans.size(), false);
    // The hash covers each span's bounds and ordinal and whether this renderer plays it, in order,
    // so a region that moves or changes renderer alters the plan.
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
    // The range count is -1 until the first plan is installed, so that one goes out whatever its
    // hash. An empty plan counts 0 and is also installed once.
    if (hash == planHash && planRanges >= 0)
        return;
    planHash = hash;

    std::vector<core::Range> ranges;
    // The pointer subtraction gives the span's index in marked, which holds only while segments
    // point into collected.spans itself. A stretch won by a region played elsewhere stays a gap.
    for (const auto& segment : flattenRegions(collected.spans, regionsExtent(collected.spans))) {
        // A segment points at the span that wins there.
        if (segment.region == nullptr || !marked[static_cast<std::size_t>(segment.region - collected.spans.data())])
            continue;
        // Touching segments merge: 0 to 100 and 100 to 250 become one range, 0 to 250.
        if (!ranges.empty() && ranges.back().end == segment.start)
            ranges.back().end = segment.end;
        else
            ranges.push_back({segment.start, segment.end});
    }
    planRanges = static_cast<std::int64_t>(ranges.size());
    owner->engine().installHitWindows(std::make_shared<const core::RangeSet>(ranges));
}

} // namespace bt6::ara
