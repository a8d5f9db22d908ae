#include "engine/chain/TriggerChain.h"

#include "sources/instrument/Instrument.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace bt6::engine {
namespace {

/// By how much one polarity has to match better than the other to be taken.
constexpr float flipMargin = 0.04f;
/// The detector's least quality of a match.
constexpr float leastMatchingCorrelation = 0.4f;
/// A match less good than this may come from a stroke that is no stroke of the set's own, such as another drum's
/// attack in the lane; the lane's own strokes match far better, either way up.
constexpr float sureMatchingCorrelation = 0.7f;
/// How many strokes after a decision may still overrule it, each only by a sure match.
constexpr int strokesRechecking = 8;

} // namespace

void TriggerChain::prepare(const DetectorConfig& config, const PickerState& seededPicker, SampleStreamer* streamer)
{
    installed = nullptr;
    scheduler.lookahead = config.lookahead;
    scheduler.windowDelay = config.windowDelay();
    voices.prepare(
        {.sampleRate = config.sampleRate, .blockSize = config.blockSize, .stretcherCount = config.stretcherCount});
    voices.setStreamer(streamer);
    initialPicker = seededPicker;
    snapshot.reset();
    reset();
    resetRandomWalk(0);
}

void TriggerChain::setInstrument(const Instrument* newInstrument, detect::Al6& learned) noexcept
{
    ++installations;
    polarity.publish(std::nullopt);
    voices.releaseAllStreams();
    if (newInstrument != installed) {
        voices.cutForInstrument(installed != nullptr);
        scheduler.clear();
    }
    installed = newInstrument;
    group = installed != nullptr && installed->hasSampleData() ? installed->identityHash() : 0;

    std::swap(detector, learned);
    detector.setQuickAlign(params.alignMode);
    maxSampleOnset = 0;
    for (int sample = 1; hasSample(sample); ++sample)
        maxSampleOnset = std::max(maxSampleOnset, sampleOnset(sample));
}

void TriggerChain::setLookahead(std::int64_t frames) noexcept
{
    if (std::exchange(scheduler.lookahead, frames) != frames)
        scheduler.clear();
}

void TriggerChain::applySettings(const DetectParams& newSettings) noexcept
{
    if (static_cast<const DetectSettings&>(newSettings) != params)
        ++settingsGeneration;
    params = newSettings;
    detector.setQuickAlign(params.alignMode);
    voices.applyLayerGains(params.layerGain);
}

void TriggerChain::reset() noexcept
{
    scheduler.clear();
    jump();
}

void TriggerChain::jump() noexcept
{
    detector.resetHitState();
    voices.reset();
    lastHitPos.reset();
    beforeLastHit.reset();
}

void TriggerChain::resetRandomWalk(std::int64_t position) noexcept
{
    picker = initialPicker;
    startPosition = position;
    lastHitPos.reset();
    beforeLastHit.reset();
}

void TriggerChain::saveState(std::int64_t position, bool forgetPolarity) noexcept
{
    const auto held = polarity.read();
    if (!snapshot)
        snapshot = Snapshot{.picker = picker,
                            .startPosition = startPosition,
                            .lastHitPos = lastHitPos,
                            .polarity = held.decision,
                            .checkStrokesLeft = isRechecking() ? checked.strokesLeft : 0,
                            .checkDecidedOn = checked.decidedOn};
    resetRandomWalk(position);
    snapshot->polarityRevision = forgetPolarity ? polarity.publish(std::nullopt) : held.revision;
}

void TriggerChain::restoreState() noexcept
{
    const auto saved = std::exchange(snapshot, std::nullopt);
    if (!saved)
        return;
    picker = saved->picker;
    startPosition = saved->startPosition;
    lastHitPos = saved->lastHitPos;
    beforeLastHit.reset();
    if (const auto restoredIn = polarity.publishUnlessChangedSince(saved->polarityRevision, saved->polarity)) {
        // A decision that the strokes before the export were still checking is checked on by those after it.
        checked = {.strokesLeft = saved->checkStrokesLeft, .revision = *restoredIn, .decidedOn = saved->checkDecidedOn};
    }
}

const LayerTable& TriggerChain::layers() const noexcept
{
    return installed->layers;
}

bool TriggerChain::hasSample(int sampleId) const noexcept
{
    return installed != nullptr && sampleId >= 1 && sampleId <= installed->sampleCount;
}

int TriggerChain::attackStart(int sampleId) const noexcept
{
    return hasSample(sampleId) && sampleId <= std::ssize(installed->attackStarts)
               ? installed->attackStarts[static_cast<std::size_t>(sampleId - 1)]
               : 0;
}

int TriggerChain::columnOf(int sampleId) const noexcept
{
    return installed->places[static_cast<std::size_t>(sampleId - 1)].articulation;
}

void TriggerChain::noteHitAt(std::int64_t position) noexcept
{
    beforeLastHit = ChoiceBefore{position, picker, lastHitPos};
    if (lastHitPos && position < *lastHitPos)
        return;
    picker.addElapsed(position - lastHitPos.value_or(startPosition));
    lastHitPos = position;
}

void TriggerChain::takeBackHit(std::int64_t position) noexcept
{
    if (!beforeLastHit || beforeLastHit->position != position)
        return;
    picker = beforeLastHit->picker;
    lastHitPos = beforeLastHit->lastHitPos;
    beforeLastHit.reset();
}

int TriggerChain::defaultArticulation() const noexcept
{
    return SamplePicker::defaultArticulation(layers(), params);
}

int TriggerChain::columnForZone(int zone) const noexcept
{
    return routing().slotForZone(zone, layers(), defaultArticulation());
}

int TriggerChain::columnForValue(float zoneValue) const noexcept
{
    return routing().columnForValue(zoneValue, layers(), defaultArticulation());
}

int TriggerChain::columnForHit(const HitRecord& hit) const noexcept
{
    if (hit.origin == HitOrigin::Midi && hit.zone >= 0)
        return columnForZone(hit.zone);
    return hit.givenZone >= 0 ? columnForZone(hit.givenZone) : columnForValue(hit.zoneValue);
}

SamplePick TriggerChain::pickSample(float level, int articulation) noexcept
{
    return SamplePicker::pickForHit(layers(), params, picker, level, articulation);
}

int TriggerChain::rerouteHit(HitRecord& hit, float zoneValue, bool noDelay) noexcept
{
    hit.zoneValue = zoneValue;
    hit.zone = static_cast<std::int8_t>(routing().enabled ? routing().zoneFor(zoneValue) : StackRouting::noZone);
    if (hit.zoneGiven && hit.givenZone >= 0)
        hit.zone = hit.givenZone;
    if (hit.zoneGiven || !(zoneValue >= 0.0f) || !routesZones() || !hasSample(hit.pick.sampleId))
        return 0;

    const int column = columnForValue(zoneValue);
    hit.articulation = static_cast<std::int16_t>(columnOf(hit.pick.sampleId));
    if (column == hit.articulation)
        return 0;
    const auto pick = SamplePicker::pickInColumn(layers(), params, picker, hit.pick, column);
    if (!hasSample(pick.sampleId) || pick.sampleId == hit.pick.sampleId)
        return 0;

    // The new sample's transient is to fall where the old one's would have.
    int delay = sampleOnset(hit.pick.sampleId) - sampleOnset(pick.sampleId);
    hit.pick = pick;
    hit.articulation = static_cast<std::int16_t>(columnOf(pick.sampleId));
    hit.match.fraction = 0.0f;
    if (hit.origin == HitOrigin::Envelope || hit.origin == HitOrigin::Windowed) {
        delay -= hit.startTrim;
        hit.startTrim = std::max(0, -delay);
    }
    if (hit.origin == HitOrigin::Envelope)
        hit.sampleOnset = sampleOnset(pick.sampleId);
    if (delay <= 0 || noDelay || hit.origin == HitOrigin::Envelope)
        return 0;
    hit.playPos += delay;
    hit.delayUsed += delay;
    return delay;
}

int TriggerChain::hatIndexOf(const HitRecord& hit) const noexcept
{
    if (installed == nullptr || !routesHiHat())
        return -1;
    const auto columns = routing().autoSlots(layers());
    const bool measured = hit.givenZone < 0 && hit.zoneValue >= 0.0f;
    const int zone = hit.givenZone >= 0 ? hit.givenZone : hit.zone;
    if (!measured && zone < 0)
        return hatIndexOfSample(hit.pick.sampleId, columns);

    const float openness = std::min(measured ? hit.zoneValue : routing().splitRange(zone), 1.0f);
    return columns.count < 2 ? routing().zoneFor(openness) : routing().layerForVelocity(columns.count, openness);
}

int TriggerChain::hatIndexOfSample(int sampleId, const ArticulationList& columns) const noexcept
{
    if (!hasSample(sampleId))
        return -1;
    const int column = columnOf(sampleId);
    if (const auto found = std::ranges::find(columns, column); found != columns.end())
        return static_cast<int>(found - columns.begin());
    for (int zone = 0; zone < routing().zoneCount(); ++zone)
        if (routing().zoneSlots[static_cast<std::size_t>(zone)] == column)
            return columns.count < 2 ? zone : routing().layerForVelocity(columns.count, routing().splitRange(zone));
    return -1;
}

std::span<const float> TriggerChain::oriented(std::span<const float> window, bool inverted) noexcept
{
    if (!inverted)
        return window;
    window = window.first(std::min(window.size(), negated.size()));
    std::ranges::transform(window, negated.begin(), std::negate{});
    return std::span(negated).first(window.size());
}

bool TriggerChain::probePending() const noexcept
{
    return polarity.probeEnabled && !probeBlocked && (!polarity.decision() || polarity.isDoubted() || isRechecking());
}

bool TriggerChain::isRechecking() const noexcept
{
    return checked.strokesLeft > 0 && checked.revision == polarity.revision() && polarity.decision().has_value();
}

/// True when that flips it. The polarities are told apart by how the attacks correlate, not by the match's quality:
/// where warping rates a match it compares the samples' levels, so a quiet hit rates high against a louder sample
/// either way up, and a match followed half a cycle of the body away fits the other polarity as well. Only a
/// polarity in which the sample matches can win. A window in which the sample matches neither way up (bleed, or the
/// tail of a louder hit), or both ways up within the margin (another drum's bleed, whose attack is no stroke of the
/// set's), decides nothing: the next hit is asked again. A decision is checked on the strokes that follow until one
/// of them matches surely the same way up; only a sure match that fits the other way up better than the deciding one
/// did overrules it. A lane's first hit can be another drum's attack that the lane took for its own, or a stroke of
/// its own cut short, as where Kit mode's stems have only begun: cut half a cycle into the body, a kick fits the
/// other way up well, and would set the polarity of all the rest.
bool TriggerChain::decidePolarity(float correlation, const detect::RefineResult& opposite) noexcept
{
    const float oppositeLead = opposite.correlation - correlation;
    const float best = std::max(correlation, opposite.correlation);
    const bool rechecking = isRechecking() && !polarity.isDoubted();
    if (rechecking)
        --checked.strokesLeft;
    if (best < leastMatchingCorrelation || std::abs(oppositeLead) <= flipMargin)
        return false;
    const bool sure = best >= sureMatchingCorrelation;
    const bool flips = oppositeLead > 0.0f;
    if (rechecking && (!sure || (flips && best <= checked.decidedOn)))
        return false;
    if (rechecking && !flips) {
        checked.strokesLeft = 0;
        return false;
    }
    const std::uint32_t decidedIn = polarity.decide(polarity.isInverted() != flips);
    checked = {.strokesLeft = strokesRechecking, .revision = decidedIn, .decidedOn = best};
    return flips;
}

void TriggerChain::align(HitRecord& hit, std::span<const float> window, detect::Al6& with,
                         const dsp::SearchedOnset& searched, std::span<const float> reach, int trackedOnset) noexcept
{
    const int reference = hit.pick.sampleId - 1;
    const bool inverted = polarity.isInverted();
    const auto heard = oriented(window, inverted);
    // A negated copy is not the window that was searched, so that search is not repeated on it; an onset read under a
    // ring, the reach and the tracker's onset serve either way up.
    auto match = with.measureHit(heard, reference, hit.hitPos,
                                 heard.data() == window.data() ? searched : searched.negated(), reach, trackedOnset);
    if (probePending() && !window.empty() && !hit.noProbe) {
        const auto opposite = oriented(window, !inverted);
        if (decidePolarity(match.correlation, with.refineOnset(opposite, reference, hit.hitPos, trackedOnset)))
            match = with.measureHit(opposite, reference, hit.hitPos, {}, reach, trackedOnset);
    }

    hit.match = {match.offset, match.fraction, match.quality, match.fallback};
    hit.alignShift = with.lastOnsetOffset();
    hit.sampleOnset = with.lastCorrection();
    scheduler.place(hit, scheduler.extraDelay);
}

void TriggerChain::probePolarity(std::span<const float> window, int sampleId, std::int64_t position) noexcept
{
    if (!hasSample(sampleId))
        return;
    const auto refinedWhen = [&](bool inverted) {
        return detector.refineOnset(oriented(window, inverted), sampleId - 1, position);
    };
    const float correlation = refinedWhen(polarity.isInverted()).correlation;
    decidePolarity(correlation, refinedWhen(!polarity.isInverted()));
}

void TriggerChain::advanceTo(std::int64_t position) noexcept
{
    if (scheduler.advance(position))
        anchorDetector();
}

HitScheduler::DueHits& TriggerChain::collectDue(std::int64_t blockStart, int frames) noexcept
{
    advanceTo(blockStart + frames);
    return scheduler.collectDue(frames);
}

bool TriggerChain::renderVoices(std::span<const HitRecord> hits, std::int64_t blockStart, StereoSpan out,
                                bool outHoldsZero) noexcept
{
    return voices.render({installed, params, polarity.isInverted()}, hits, blockStart, out.left, out.right,
                         outHoldsZero);
}

} // namespace bt6::engine
