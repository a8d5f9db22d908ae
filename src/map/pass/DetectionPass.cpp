/*
 * Turns a hit map into a plan, one enabled lane at a time. Each lane's edited hits go through a
 * LanePass of their own, which settles the polarity first, because cached alignments are keyed by
 * it, then chooses a sample for each hit and aligns it, defers it, leaves it to the lane or only
 * counts it. All lane passes write into one PassResult. New measurements are stored in the map's
 * own hits through their `source` pointers, which must stay valid until the pass ends. The
 * triggers are sorted by start time last.
 */
#include "map/pass/DetectionPass.h"

#include "map/pass/Duplicates.h"
#include "map/pass/EditedLane.h"
#include "map/pass/PolarityVote.h"
#include "map/pass/SampleChooser.h"
#include "sources/instrument/Instrument.h"

namespace bt6::map {
namespace {

/// In analysis samples: the furthest that a sample can start from its hit, apart from the engine's latency.
constexpr std::int64_t longestLead = dsp::captureLength + 10000;

/// Where a sample begins in its hit's capture window.
struct Alignment {
    int offset = 0;
    float fraction = 0.0f;
};

/// Makes the triggers of one lane.
class LanePass {
public:
    // The initialisers depend on the order of declaration: `plan` and `stats` bind through
    // `result`, `instrument` and `settings` read `context` and `lane`, and `instrumentHash` reads
    // `instrument`. An unknown polarity counts as not inverted until a vote decides.
    LanePass(const HitMap& hitMap, int laneIndex, const PassContext& passContext, PassResult& passResult)
        : map(hitMap), lane(laneIndex), context(passContext), result(passResult),
          instrument(context.laneInstruments[lane].get()), settings(context.laneSettings[lane]),
          instrumentHash(isUsable(instrument) ? instrument->identityHash() : 0),
          inverted(context.polarity[lane].value_or(false))
    {
        plan.laneInstruments[lane] = instrument;
        if (context.coverage != nullptr)
            for (const Range range : context.coverage->rangesInState(lane, CoverageState::Analysed))
                plan.analysedRanges[lane].add(context.coverage->withStrokesPastEnd(range));
    }

    void run(const EditedLane& edited)
    {
        // The vote must precede planning, since `inverted` is part of signature() and results
        // cached before it changed would no longer be found. With a runner available there is no
        // vote here; defer() counts the waiting hits instead.
        if (isVoteEligible() && !edited.hits.empty() && !context.runnerAvailable && context.captureRing != nullptr)
            voteOnPolarity(edited.hits);
        plan.polarity[lane] = inverted;

        plan.lanes[lane].reserve(edited.hits.size());
        // Built like the chooser in voteOnPolarity() and led through the same hits, so that both
        // settle on the same samples and the vote's cached results match.
        auto chooser = makeChooser();
        for (const LaneHit& hit : edited.hits)
            planHit(hit, chooser.choose(hit));
        std::ranges::for_each(edited.flams, [this](const LaneHit& flam) { listCaptureWindow(flam); });
        finish();
    }

private:
    SampleChooser makeChooser() const noexcept
    {
        return {instrument, settings, static_cast<std::uint64_t>(map.seed), lane};
    }

    bool isVoteEligible() const noexcept
    {
        return context.fileBacked && !context.polarity[lane] && isUsable(instrument);
    }

    bool isInFocus(const LaneHit& hit) const noexcept
    {
        return !context.focus || context.focus->contains(hit.position);
    }

    bool isOutsideCoverage(const LaneHit& hit) const noexcept
    {
        // Added hits never count as outside, and no hit does while `dedupLive` is off.
        return context.dedupLive && hit.source != nullptr && !plan.analysedRanges[lane].contains(hit.sourcePosition);
    }

    bool measuresNegated() const noexcept { return inverted; }

    std::uint32_t signature() const noexcept
    {
        // Changing the instrument, the polarity or the align mode changes this value, so older
        // cache entries simply miss and need no clearing.
        return laneSignature(instrumentHash, measuresNegated(), settings.alignMode);
    }

    core::SerialRing::Window windowOf(const LaneHit& hit) const noexcept
    {
        if (context.captureRing == nullptr)
            return {};
        return context.captureRing->matchingWindow(hit.captureSerial, hit.lane, hit.sourcePosition);
    }

    void cache(Hit& hit, int sample, const MeasureResult& measure) const noexcept
    {
        // isCached() trusts the layer and signature alone, so all four fields are written
        // together. A new signature beside an old offset would pass off a stale alignment as
        // current.
        hit.cachedOffset = measure.offset;
        hit.cachedFraction = measure.fraction;
        hit.cachedLayer = sample;
        hit.cachedSignature = signature();
    }

    void voteOnPolarity(std::span<const LaneHit> hits)
    {
        struct KeptProbe {
            Hit* hit;
            int sample;
            PolarityProbe probe;
        };

        PolarityVote vote(context.detectorSettings, *instrument, settings.alignMode);
        std::vector<KeptProbe> kept;
        auto chooser = makeChooser();
        for (const LaneHit& hit : hits) {
            // Chosen before the hit can be skipped, so that the chooser meets every hit in turn,
            // as it does in run().
            const int sample = chooser.choose(hit).sample;
            const auto window = windowOf(hit);
            if (sample == 0 || !isInFocus(hit) || window.empty())
                continue;
            const auto probe = vote.measure(window, sample, hit.sourcePosition, trackedOnsetOf(hit));
            // Kept until the vote is over, because the result to cache from a probe depends on the
            // verdict.
            if (context.collectProbes && hit.source != nullptr)
                kept.push_back({hit.source, sample, probe});
        }

        // The verdict is read back from the stats, so the tally has to be noted first.
        stats.noteVote(lane, vote.tally());
        inverted = stats.polarityInverted[lane];
        if (context.focus && context.collectProbes && kept.empty())
            stats.voteRan[lane] = false;

        // signature() now includes the voted polarity, so planDetectedHit() finds these entries
        // and does not measure the windows again.
        for (const auto& [hit, sample, probe] : kept)
            cache(*hit, sample, probe.resultFor(inverted));
        if (!kept.empty())
            result.detector = std::make_unique<detect::Al6>(std::move(vote.detectorFor(inverted)));
    }

    void listCaptureWindow(const LaneHit& hit)
    {
        if (context.dedupLive && hit.source != nullptr)
            plan.captureWindows[lane].push_back(
                {hit.sourcePosition, hit.windowStart(map.factor), !isOutsideCoverage(hit)});
    }

    // The order of the tests decides where a hit is counted: outside coverage comes before
    // suppressed, and neither yields a trigger. The sample was chosen beforehand, so leaving a hit
    // out does not shift the choices for later ones. planDetectedHit() may rely on `source` not
    // being null.
    void planHit(const LaneHit& hit, const SampleChoice& choice)
    {
        listCaptureWindow(hit);
        if (isOutsideCoverage(hit))
            ++stats.outsideCoverage[lane];
        else if (hit.source != nullptr && hit.source->has(Hit::Suppressed))
            ++stats.suppressed[lane];
        else if (hit.source == nullptr)
            planAddedHit(hit, choice);
        else
            planDetectedHit(hit, choice);
    }

    /// It has no transient to line up with, so the sample's attack goes on its position.
    void planAddedHit(const LaneHit& hit, const SampleChoice& choice)
    {
        ++stats.fallbacks;
        const int attack = choice.sample == 0 ? 0 : attackOffset(choice.sample);
        // alignedTrigger() subtracts this offset from windowDelay(), which leaves the attack less
        // the stage delay as pre-roll. With a window delay of 300, an attack of 40 and no stage
        // delay, the offset is 260 and the pre-roll 40.
        plan.lanes[lane].push_back(alignedTrigger(hit, choice, {windowDelay() - attack}));
    }

    void planDetectedHit(const LaneHit& hit, const SampleChoice& choice)
    {
        const bool inPlace = hit.position == hit.sourcePosition;
        const bool unchanged = inPlace && !hit.edited;
        const bool confirm = unchanged && context.liveCapable && context.windowsValid;
        bool listed = unchanged && (confirm || context.refineOn);

        const auto window = windowOf(hit);
        // A cached alignment is used even where mustDefer() would hold, so a hit is deferred only
        // until its result is in the cache. Sample 0 needs no measuring and is never deferred.
        if (choice.sample != 0 && !isCached(*hit.source, choice.sample) && mustDefer(hit, window)) {
            defer(hit, choice.sample, !window.empty());
            if (confirm)
                plan.secondary[lane].push_back(passThroughTrigger(hit, choice));
        } else if (const auto alignment = align(hit, choice.sample, window)) {
            auto& trigger = plan.lanes[lane].emplace_back(alignedTrigger(hit, choice, *alignment));
            // Only the copy is marked as confirmed. It goes into another list, so `trigger` stays
            // a valid reference while it is copied.
            if (confirm && choice.sample != 0)
                plan.secondary[lane].emplace_back(trigger).confirmed = true;
        } else if (context.refineOn && inPlace) {
            // An edited hit that has not moved can get here too, so it is listed whatever `listed`
            // said before.
            listed = true;
            plan.secondary[lane].push_back(passThroughTrigger(hit, choice));
            ++stats.lateCopies;
        } else {
            ++stats.unresolved;
        }

        if (listed)
            plan.unchangedHits[lane].push_back({hit.sourcePosition, hit.source->tag});
    }

    bool isCached(const Hit& hit, int sample) const noexcept
    {
        return hit.cachedLayer == sample && hit.cachedSignature == signature();
    }

    bool mustDefer(const LaneHit& hit, core::SerialRing::Window window) const noexcept
    {
        // With a window, the hit could be measured now and waits only for a runner or because it
        // is out of focus. Without one, it waits only while `windowsValid` holds, and an edited
        // hit with an onset can be exempt, which lets align() use that onset.
        if (!window.empty())
            return context.runnerAvailable || !isInFocus(hit);
        return context.windowsValid && !(context.measureEditedWithOnset && hit.edited && hit.onsetIndex >= 0);
    }

    void defer(const LaneHit& hit, int sample, bool hasWindow)
    {
        result.measureRequests.push_back({hit.lane, hit.position, sample, instrumentHash, hit.captureSerial,
                                          hit.sourcePosition, trackedOnsetOf(hit), context.kitStems});
        // The request goes out either way, but only a hit that has its window is listed as
        // awaited.
        if (hasWindow)
            plan.awaiting[lane].push_back(hit.position);
        if (isVoteEligible() && context.runnerAvailable)
            ++stats.pendingPolarity[lane];
    }

    /// By the best means at hand; none when there is neither a window nor an onset.
    std::optional<Alignment> align(const LaneHit& hit, int sample, core::SerialRing::Window window)
    {
        if (sample == 0) {
            ++stats.fallbacks;
            return Alignment{};
        }
        // The cached and the measured branch both leave the hit's cache filled, which the last
        // return reads.
        if (isCached(*hit.source, sample)) {
            ++stats.cacheHits;
        } else if (!window.empty()) {
            const auto measure = measureWindow(detector(), window, sample, hit.sourcePosition, measuresNegated(),
                                               trackedOnsetOf(hit), context.kitStems);
            cache(*hit.source, sample, measure);
            ++stats.measured;
            ++(measure.fallback ? stats.unreliableMeasures : stats.reliableMeasures);
        } else if (hit.onsetIndex >= 0) {
            ++stats.onsetDerived;
            // With a decimation factor of 4, an onset index of 50 and an attack of 30, the offset
            // is 200 - 30 = 170. It is not cached, so a later pass that has the window can still
            // measure the hit.
            return Alignment{context.detectorSettings.decimationFactor() * hit.onsetIndex - attackOffset(sample)};
        } else {
            return std::nullopt;
        }
        return Alignment{hit.source->cachedOffset, hit.source->cachedFraction};
    }

    /// A sample that matches the hit by no lag goes where the lane placed it live.
    int trackedOnsetOf(const LaneHit& hit) const noexcept { return context.onsetsTracked ? hit.onsetIndex : noOnset; }

    detect::Al6& detector()
    {
        // Built on first need and then shared by the rest of the lane. The instrument must not be
        // null by then.
        if (!measuringDetector) {
            measuringDetector = std::make_unique<detect::Al6>();
            prepareMeasuringDetector(*measuringDetector, context.detectorSettings, *instrument, settings.alignMode);
        }
        return *measuringDetector;
    }

    /// The instrument's own snapshot spares the pass a copy of the detector.
    int attackOffset(int sample)
    {
        if (!snapshot)
            snapshot = instrument->findDetectorSnapshot(context.detectorSettings).detector;
        // Samples count from 1 here but from 0 in the detector. Without a snapshot the lane's own
        // detector is built for this, and finish() hands it on even if it measured nothing.
        return (snapshot ? *snapshot : detector()).attackOffset(sample - 1);
    }

    int windowDelay() const noexcept
    {
        return static_cast<int>(engine::DetectorConfig{context.detectorSettings.sampleRate}.windowDelay());
    }

    /// For the lane to align against its input.
    PlanTrigger passThroughTrigger(const LaneHit& hit, const SampleChoice& choice) const noexcept
    {
        // The level is capped for `velocity` only: 1.3 gives a velocity of 1.0 and a raw velocity
        // of 1.3.
        return {.position = hit.sourcePosition,
                .sample = choice.sample,
                .velocity = std::min(choice.level, 1.0f),
                .lane = hit.lane,
                .rawVelocity = choice.level,
                .optionValue = hit.optionValue,
                .openness = hit.openness,
                .slot = static_cast<std::int16_t>(choice.slot),
                .usedAltVelocity = choice.usedAltVelocity,
                .strength = hit.strength,
                .sourcePosition = hit.sourcePosition,
                .tag = hit.source != nullptr ? hit.source->tag : 0};
    }

    PlanTrigger alignedTrigger(const LaneHit& hit, const SampleChoice& choice, Alignment alignment) const noexcept
    {
        PlanTrigger trigger = passThroughTrigger(hit, choice);
        trigger.position = hit.position;
        // A later offset shortens the pre-roll: with a window delay of 300, an offset of 260 and a
        // stage delay of 16 it is 24. It can become negative.
        trigger.preRoll = static_cast<int>(std::int64_t{windowDelay()} - alignment.offset - context.stageDelay);
        trigger.fraction = alignment.fraction;
        trigger.added = hit.added;
        trigger.flagged = hit.source != nullptr && hit.source->has(Hit::Flagged);
        trigger.articulation = hit.articulation;
        trigger.zone = static_cast<std::int8_t>(choice.zone);
        trigger.editId = hit.editId;
        trigger.attack = attackStartOf(choice.sample);
        return trigger;
    }

    /// Where the sample's attack begins, as the lane measured it when the set was loaded.
    int attackStartOf(int sample) const noexcept
    {
        // Sample 0 and numbers past the end of the list give 0 instead of reading out of range.
        if (!isUsable(instrument) || sample < 1 || sample > std::ssize(instrument->attackStarts))
            return 0;
        return instrument->attackStarts[static_cast<std::size_t>(sample - 1)];
    }

    void finish()
    {
        // Confirmed hits are listed only to keep the lane's detector in step for the others.
        if (std::ranges::all_of(plan.secondary[lane], &PlanTrigger::confirmed))
            plan.secondary[lane] = {};
        // run() lists the flams after all the other hits, so the windows are not yet in order.
        std::ranges::sort(plan.captureWindows[lane], {}, &PlanCaptureWindow::position);
        stats.triggers[lane] = static_cast<int>(plan.lanes[lane].size());
        // Replaces the detector from this lane's vote or from an earlier lane. A lane that built
        // none leaves the previous one in place.
        if (measuringDetector)
            result.detector = std::move(measuringDetector);
    }

    const HitMap& map;
    const int lane;
    const PassContext& context;
    PassResult& result;
    TriggerPlan& plan = result.plan;
    PassStats& stats = result.stats;

    const Instrument* const instrument;
    const engine::DetectSettings& settings;
    const std::uint32_t instrumentHash;
    bool inverted;
    std::unique_ptr<detect::Al6> measuringDetector;
    std::shared_ptr<const detect::Al6> snapshot;
};

void describePlan(TriggerPlan& plan, const HitMap& map, const PassContext& context)
{
    if (const auto* fingerprint = context.fingerprint) {
        plan.fingerprintBlocks = fingerprint->blocks;
        plan.fingerprintOrigin = fingerprint->origin;
        plan.fingerprintBlockSize = static_cast<int>(fingerprint->blockSize);
    }
    if (const auto* earlier = context.earlierFingerprint; earlier != nullptr && context.earlierFingerprintRate > 0) {
        plan.earlierFingerprintBlocks = earlier->blocks;
        plan.earlierFingerprintOrigin = earlier->origin;
        plan.earlierFingerprintRate = context.earlierFingerprintRate;
    }
    plan.passOption = map.passOption;
    plan.maxStageDelay = context.stageDelay;
    plan.refineOn = context.refineOn;
    // The stage delay counts by its size, because a negative one lengthens the pre-roll in
    // alignedTrigger(). The lead is in analysis samples and has to be scaled up.
    plan.maxPreRoll = std::abs(context.stageDelay) + context.detectorSettings.decimationFactor() * (longestLead + 1);
    // Set only when the session's rate is known and differs, for example 44100 over 48000.
    if (context.sessionRate > 0 && context.sessionRate != map.rate) {
        plan.rateNum = map.rate;
        plan.rateDen = context.sessionRate;
    }
}

} // namespace

PassResult runDetectionPass(HitMap& map, const PassContext& context)
{
    // Needed even with `dedupOn` off, since the plan carries it whenever `dedupLive` is set;
    // editLane() then gets no window.
    const auto window = context.fixedWindow ? makeFixedDedupWindow(map) : makeDedupWindow(map, context.dedupKeep);
    const auto dedupWindow = context.dedupOn ? std::optional(window) : std::nullopt;

    PassResult result;
    for (int lane = 0; lane < core::laneCount; ++lane) {
        if (!map.laneEnabled[lane])
            continue;
        const auto knownUntil = context.coverage ? context.coverage->analysedFromStart(lane) : unknownLength;
        LanePass(map, lane, context, result).run(editLane(map, lane, dedupWindow, result.stats, knownUntil));
    }

    if (context.dedupLive) {
        result.plan.window = window;
        result.plan.windowValid = true;
    }
    describePlan(result.plan, map, context);
    sortLaneTriggers(result.plan);
    return result;
}

void sortLaneTriggers(TriggerPlan& plan)
{
    // Pre-rolls differ between triggers, so order by position need not be order by start. Only
    // `lanes` is sorted, and triggers with equal times may end up in either order.
    for (auto& triggers : plan.lanes)
        std::ranges::sort(triggers, {}, &PlanTrigger::triggerTime);
}

} // namespace bt6::map
