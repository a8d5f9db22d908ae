/*
 * Answers the views' questions about what surrounds the hits: the class menu, stretches with
 * audio, peaks that became no hit, and marks still waiting for a map. The longer lists sit in
 * caches keyed by generation counters of the model and backend, so a build runs only when a
 * counter has moved. Comparisons use positions without the window shift, as the backend records
 * them, while drawing uses shifted ones. Most list builders therefore go through anchors() or
 * recordedPosition() before they compare anything.
 */
#include "ui/edit/model/HitFacts.h"

#include "ui/edit/EditViewModel.h"

#include <set>

namespace bt6::ui::edit {
namespace {

using Kind = decltype(map::HitEdit::kind);

// Undoes the shift that unmatchedInputView() adds: a peak at 1000 with shift -64 has origin 936,
// and 936 + 64 gives 1000 again.
std::int64_t recordedPosition(const WindowedHit& hit)
{
    return hit.origin - hit.shift;
}

// Needs ascending input, and both ends count as near. With tolerance 10 and position 100, anchors
// 85 and 110 give 110 as the first one from 90 up, and 110 <= 110 holds.
bool isNear(std::span<const std::int64_t> sorted, std::int64_t position, std::int64_t tolerance)
{
    const auto next = std::ranges::lower_bound(sorted, position - tolerance);
    return next != sorted.end() && *next <= position + tolerance;
}

/// -1 for automatic.
int choiceOf(const LaneHit& hit)
{
    return hit.articulation == map::HitEdit::noArticulation ? -1 : hit.articulation;
}

std::string withDetail(std::string_view text, const std::string& detail)
{
    return std::string(text) + (detail.empty() ? "" : " · " + detail);
}

/// Only removals that lie on the track count, as only those silence anything there.
bool isSilenced(const map::HitMap& hitMap, int lane, std::int64_t position)
{
    // Remove silences everything within its reach, RemoveExact just the very sample.
    return std::ranges::any_of(hitMap.edits, [&](const map::HitEdit& edit) {
        const auto distance = std::abs(edit.position - position);
        return edit.lane == lane && hitMap.isOnTrack(edit) &&
               ((edit.kind == Kind::Remove && distance <= logic::removalReach(hitMap)) || (edit.kind == Kind::RemoveExact && distance == 0));
    });
}

} // namespace

std::vector<WindowedHit> filterPendingHits(std::vector<WindowedHit> pending, std::span<const std::int64_t> sortedAnchors,
                                           std::int64_t tolerance)
{
    // In ascending order, comparing with the last kept record is enough. With tolerance 10,
    // records at 100, 108 and 115 leave 100 and 115, because 115 is measured from 100 and not from
    // the dropped 108.
    std::ranges::stable_sort(pending, {}, recordedPosition);
    std::vector<WindowedHit> kept;
    for (const auto& hit : pending) {
        const auto position = recordedPosition(hit);
        if (!isNear(sortedAnchors, position, tolerance) && (kept.empty() || position > recordedPosition(kept.back()) + tolerance))
            kept.push_back(hit);
    }
    // Shifts can differ from hit to hit, so the order by origin need not be the order by recorded
    // position.
    std::ranges::stable_sort(kept, {}, &WindowedHit::origin);
    return kept;
}

bool HitFacts::offersArticulationMenu(int lane) const
{
    return !model.editsBlocked() && model.showsHits() && model.routesByZone(lane);
}

bool HitFacts::isPinned(HitKey key) const
{
    const auto* edit = model.findHitEdit(Kind::Choice, key);
    return edit != nullptr && edit->value > 0;
}

// Both the key and the place must match, so a record from before the hit was moved no longer
// counts.
std::optional<PlayedHit> HitFacts::playedRecord(const LaneHit& hit) const
{
    for (const auto& played : model.backend().playedHits(hit.key.lane))
        if (played.key == hit.key && played.playPosition == hit.position - hit.windowShift)
            return played;
    return std::nullopt;
}

std::string HitFacts::automaticLabel(const LaneHit& hit, const std::optional<PlayedHit>& played) const
{
    const int lane = hit.key.lane;
    const int zone = model.backend().laneDetectSettings(lane).zoneFor(hit.level);
    auto target = model.classSlotLabel(lane, zone);
    // The record tells what automatic would play only if the hit was left on automatic. With a
    // choice or a pin, it would show the result of that choice instead.
    if (target.empty() && played && choiceOf(hit) < 0 && !isPinned(hit.key))
        target = model.articulationNames(lane).nameOf(played->chosenClass);
    if (target.empty())
        target = model.articulationNames(lane).nameOf(model.playedArticulation(lane, hit.level));

    // A negative level or zone means there is no measurement, and the label then says "plays" to
    // show that the target does not rest on one.
    const bool measured = hit.level >= 0.0f && zone >= 0;
    const auto label = withDetail("AUTO", measured ? "measured " + std::string(zoneName(lane, zone)) : "not measured yet");
    return target.empty() ? label : label + (measured ? " → " : " → plays ") + target;
}

ArticulationMenu HitFacts::articulationMenu() const
{
    const auto* selected = model.selectedHit();
    if (selected == nullptr || !offersArticulationMenu(selected->key.lane))
        return {};

    // A copy, so that nothing below depends on the list that the pointer leads into.
    const auto hit = *selected;
    const int lane = hit.key.lane;
    // Gathers the distinct choices of the selected hits in this lane. An item is ticked only if
    // its choice is the sole one: {2} ticks zone 2, while {-1, 2} ticks nothing. Dereferencing
    // hitAt() relies on selectedKeys() having dropped the keys of vanished hits.
    std::set<int> choices;
    for (const auto key : model.selectedKeys())
        if (key.lane == lane)
            choices.insert(choiceOf(*model.hitAt(key)));

    // What was heard names the class before what the hit asks for.
    const auto played = playedRecord(hit);
    ArticulationMenu menu{.shown = true,
                          .header = {},
                          .current = model.classSlotLabel(lane, played ? played->zone : choiceOf(hit)),
                          .items = {}};
    // Not each class has a slot label, so the name of the class or zone stands in.
    if (menu.current.empty())
        menu.current = played ? model.articulationNames(lane).nameOf(played->chosenClass)
                              : std::string(zoneName(lane, choiceOf(hit)));
    menu.header = withDetail(lane == core::Lane::Hat ? "HAT" : "TOM", menu.current) + " ▾";

    menu.items.push_back({-1, automaticLabel(hit, played), choices == std::set{-1}});
    for (int each = 0; each < zoneCountOf(lane); ++each)
        menu.items.push_back({each, withDetail(zoneName(lane, each), model.zoneArticulation(lane, each)), choices == std::set{each}});
    return menu;
}

SelectedHitSample HitFacts::selectedHitSample() const
{
    const auto* hit = model.selectedHit();
    if (hit == nullptr)
        return {};
    // The sample is looked up by where the hit lands without its window shift, the same place that
    // playedRecord() compares.
    auto sample = model.backend().hitSample(hit->key, hit->position - hit->windowShift);
    return {sample.sampleIndex, isPinned(hit->key), std::move(sample.qubPath)};
}

FrameSpan HitFacts::peaksOf(int lane) const
{
    const auto& backend = model.backend();
    return model.mode() == ViewMode::Live ? backend.capturePeaks() : model.mode() == ViewMode::Drum ? backend.inputPeaks(lane) : backend.trackPeaks(lane);
}

const std::vector<map::Range>& HitFacts::laneAudioRanges(int lane) const
{
    // Keeps the index into the per-lane caches in range.
    lane = std::clamp(lane, 0, core::laneCount - 1);
    const auto reading = model.backend().lockReads();
    const auto columns = peaksOf(lane);
    // The address and size of the columns belong to the key because peaksOf() switches buffers
    // with the view mode, which the peak generation alone need not reveal.
    return audioRanges[lane].at({model.backend().peakGeneration(), reinterpret_cast<std::uintptr_t>(columns.data()), columns.size()}, [&] {
        const auto width = model.peakBlockSamples();
        std::vector<map::Range> ranges;
        for (std::int64_t column = 0; column < std::ssize(columns); ++column) {
            if (columns[column].level == 0.0f && columns[column].novelty == 0.0f)
                continue;
            // Adjacent columns grow one range. With a width of 100, sounding columns 2, 3 and 5
            // give 200..400 and 500..600.
            if (ranges.empty() || ranges.back().end != column * width)
                ranges.push_back({column * width, column * width});
            ranges.back().end += width;
        }
        return ranges;
    });
}

bool HitFacts::hasAudioIn(int lane, std::int64_t start, std::int64_t end) const
{
    const auto& ranges = laneAudioRanges(lane);
    // The ranges ascend without overlapping, so only the first one that ends after the start needs
    // a test: if it begins too late, so do all the others.
    const auto first = std::ranges::upper_bound(ranges, start, {}, &map::Range::end);
    if (first != ranges.end() && first->overlaps({start, end}))
        return true;

    // Silence counts too, where it has been analysed.
    const auto reading = model.backend().lockReads();
    // Coverage counts only as far as the outline has columns.
    const auto outlineEnd = std::ssize(peaksOf(lane)) * model.peakBlockSamples();
    return model.mode() != ViewMode::Live && model.backend().laneCoverage(lane, model.shownMap()).overlaps({start, std::min(end, outlineEnd)});
}

std::vector<std::int64_t> HitFacts::anchors() const
{
    std::vector<std::int64_t> positions;
    // Removed hits stay in, so a peak beside one is not reported as a new hit.
    for (const auto& hit : model.laneHits(model.currentLane()))
        positions.push_back(hit.position - hit.windowShift);
    // The list is ordered by shifted position, but isNear() needs these unshifted ones ascending.
    std::ranges::sort(positions);
    return positions;
}

const std::vector<WindowedHit>& HitFacts::unmatchedInputView() const
{
    return unmatched.at({model.staleGeneration(), model.backend().mapGeneration()}, [this] {
        std::vector<WindowedHit> hits;
        if (model.mode() != ViewMode::Drum || model.captureView())
            return hits;

        const auto known = anchors();
        // Peaks within one peak block of a known hit are taken to be that hit.
        for (const auto& peak : model.backend().unmatchedInputHits(model.currentLane()))
            if (!isNear(known, peak.position, model.peakBlockSamples())) {
                const auto shift = model.windowShift(model.currentLane(), peak.position);
                hits.push_back({peak.position + shift, peak.level, shift});
            }
        std::ranges::stable_sort(hits, {}, &WindowedHit::origin);
        return hits;
    });
}

const std::vector<WindowedHit>& HitFacts::liveMarks() const
{
    const auto& backend = model.backend();
    // Each counter covers a source that some mode reads; the unused sixth slot of the key stays
    // zero.
    return marks.at({model.staleGeneration(), backend.mapGeneration(), backend.captureGeneration(), backend.peakGeneration(),
                     backend.coverageGeneration()},
                    [&]() -> std::vector<WindowedHit> {
                        if (model.mode() == ViewMode::Kit || model.captureView())
                            return {};
                        if (model.mode() == ViewMode::Live)
                            return backend.captureHits();
                        return filterPendingHits(backend.pendingTrackHits(model.currentLane()), anchors(), model.peakBlockSamples());
                    });
}

std::vector<std::int64_t> HitFacts::playingPositions() const
{
    // The set both sorts and merges hits that share a position.
    std::set<std::int64_t> positions;
    for (const auto& hit : model.laneHits(model.currentLane()))
        if (!hit.removed)
            positions.insert(hit.position);

    const auto reading = model.backend().lockReads();
    const auto& hitMap = model.backend().hitMap();
    // The timeline and the removal edits are checked against the recorded position, yet the
    // shifted origin goes into the result, to match the hits above.
    for (const auto& hit : unmatchedInputView())
        if (map::Range{0, hitMap.timelineLength}.contains(recordedPosition(hit)) && !isSilenced(hitMap, model.currentLane(), recordedPosition(hit)))
            positions.insert(hit.origin);
    return {positions.begin(), positions.end()};
}

void HitFacts::setShowReplacements(bool shown)
{
    if (std::exchange(replacementsShown, shown) != shown)
        model.flushChanges();
}

const std::vector<ReplacementHit>& HitFacts::replacementHitsView(int lane) const
{
    const auto& backend = model.backend();
    // One entry serves all lanes, unlike the audio ranges, so the lane is part of the key. Asking
    // for another lane overwrites the list behind a reference returned earlier.
    return replacements.at({static_cast<std::uint64_t>(lane), model.staleGeneration(), backend.mapGeneration(), backend.peakGeneration(),
                            backend.laneRevisionSum(), backend.laneInstrumentWord(lane)},
                           [&] { return replacementsShown && model.showsHits() ? backend.replacementHits(lane) : std::vector<ReplacementHit>(); });
}

} // namespace bt6::ui::edit
