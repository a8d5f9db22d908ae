#include "dsp/detect/OnsetTracker.h"

#include "dsp/detect/OnsetSearch.h"
#include "dsp/math/Rounding.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace bt6::dsp {

namespace {

constexpr unsigned frameOrder = 10;
constexpr int frameLength = 1 << frameOrder;
constexpr float onsetGuardMs = 20.0f;
/// A stick's or a brush's first transient may lead a snare's loudest burst by this much (a brushed snare's by 27 ms),
/// and the strength peaks with the burst.
constexpr float strokeReachMs = 30.0f;
constexpr float strictPeakRatio = 0.5f;
/// A ring is heard for a rise over its decay this long after a stroke.
constexpr double ringSeconds = 0.5;
/// The frames that a rise over a ring compares span this many samples, up to the end of the newest.
constexpr int framesComparedSpan = 2 * RelativeRise::framesApart * hopLength + frameLength;
/// A stroke's attack sounds this long, a kick's beater and all (11.6 ms at 44.1 kHz). A frame that holds it holds no
/// ring yet: the decay read from it is far steeper than the ring's own, and anything on the ring then seems to rise.
constexpr int attackSpan = 2 * hopLength;
/// The rise is measured from this long after the stroke's onset, where at 44.1 kHz the earliest of those frames
/// begins once the attack has passed. A ring's swells come at the same time after the stroke at any rate, and a frame
/// spans less time at a higher one, so the same count of samples would measure them earlier there.
constexpr double ringRiseFromSeconds = (framesComparedSpan + attackSpan) / static_cast<double>(referenceRate);
/// A softer stroke soon after a louder one may not lift the onset strength over the threshold that the louder one's
/// ring holds up, but it rises this far over what that ring would have decayed to, at a peak of the strength that
/// comes this near the threshold. A soft snare stroke 70 to 130 ms after a loud one, on wires that still sound near its
/// own level, rises only 4 dB or so there, and its strength peaks at 0.6 of that threshold, however far its body rises
/// under the wires. A peak that has fallen under half the threshold by the next hop is more often the ring's own
/// wobble, or another drum's bleed on it, than a stroke; the gate judges the rest as it judges every candidate on a
/// ring.
constexpr float strokeOnRingRiseDb = 4.0f;
constexpr float strokeOnRingThresholdShare = 0.6f;
constexpr float strokeOnRingAfterShare = 0.5f;
/// On a toms lane's ring such a peak must come this near the threshold: a tom's ring is a tone whose modes beat, and
/// nearer 0.6 of it more of their swells pass for strokes.
constexpr float tomOnRingThresholdShare = 0.8f;
/// A stick's stroke that rises this far over the ring's decay may peak further under the threshold that the louder
/// one's tail holds up. The ring's wobble and another drum's bleed on it may rise as far, so the gate asks such a peak
/// for a stick's attack.
constexpr float strokeFarOnRingRiseDb = 8.0f;
constexpr float strokeFarOnRingThresholdShare = 0.5f;
constexpr float strokeFarOnRingAfterShare = 0.4f;
/// A soft kick's body reaches its loudest as much as 23 ms after the beater's click. A hit's level and the sound that
/// level matching reads are taken over at least this much of the stroke, wherever the stroke falls in its hop.
constexpr double levelReachSeconds = 1024.0 / referenceRate;

int wholeSamples(float ms, float rate) noexcept
{
    return static_cast<int>(static_cast<double>(ms) * rate / 1000.0);
}

template <typename Candidates>
bool addTo(Candidates& waiting, const OnsetCandidate& candidate) noexcept
{
    // Repriming at the end of a hop finds that hop's peak a second time.
    return (waiting.empty() || waiting.back().due != candidate.due) && waiting.push(candidate);
}

/// How many samples, counted from the one after `now`, until the first of `waiting` falls due; at least 1.
template <typename Candidates>
std::int64_t samplesUntilDue(const Candidates& waiting, std::int64_t now) noexcept
{
    return waiting.empty() ? std::numeric_limits<std::int64_t>::max()
                           : std::max<std::int64_t>(waiting.front().due - now, 1);
}

template <typename Candidates>
std::optional<OnsetCandidate> takeDue(Candidates& waiting, std::int64_t now) noexcept
{
    if (waiting.empty() || waiting.front().due > now)
        return std::nullopt;
    const OnsetCandidate first = waiting.front();
    waiting.erase(waiting.begin());
    return first;
}

void raiseSecond(std::span<OnsetCandidate> waiting, float strength) noexcept
{
    for (OnsetCandidate& candidate : waiting)
        candidate.second = std::max(candidate.second, strength);
}

} // namespace

void OnsetTracker::prepare(const OnsetTrackerSettings& newSettings, std::int64_t maxBlock)
{
    config = newSettings;
    stream.prepare(config.sampleRate, config.decimationFactor(), maxBlock);
    strokeReach = wholeSamples(strokeReachMs, config.analysisRate());
    searchRate = config.analysisRateOn ? config.analysisRate() : referenceRate;
    searchHead = onsetSearchHeadAt(searchRate);
    // A stroke start reads `strokeReach` before the window, and a capture that begins with it moves back by as much,
    // its own reach with it.
    history.prepare(captureLength + 2 * strokeReach);
    spectrum.prepare(frameOrder, frameLength);
    judge.prepare(config, stream.filterDelay() / stream.factor());
    attacks.prepare(searchRate);
    reserveFor(maxBlock);

    setDetection(config.threshold, config.retriggerMs, config.peakRatio);
    onsetGuard = wholeSamples(onsetGuardMs, config.analysisRate());
    // Never before those frames all lie after the attack.
    ringRiseFrom = std::max(roundHalfUp(ringRiseFromSeconds * config.analysisRate()), framesComparedSpan + attackSpan);
    levelReach = std::min(roundHalfUp(levelReachSeconds * config.analysisRate()), captureLength - searchHead);
    reset();
}

void OnsetTracker::reset() noexcept
{
    judge.reset();
    forgetPlace();
}

void OnsetTracker::jump() noexcept
{
    judge.jump();
    forgetPlace();
}

void OnsetTracker::forgetPlace() noexcept
{
    stream.reset();
    history.clear();
    silentTail = 0;
    spectrum.reset();
    picker.reset();
    rise.reset();
    attacks.reset();
    progress = {};
    gridShift = 0;
    alignedLead.reset();
}

void OnsetTracker::hearAnew() noexcept
{
    judge.forgetLane();
    attacks.reset();
}

void OnsetTracker::setDetection(float threshold, float retriggerMs, float peakRatio) noexcept
{
    config.threshold = threshold;
    config.retriggerMs = retriggerMs;
    config.peakRatio = peakRatio;
    judge.setThreshold(threshold);
    deadTime = wholeSamples(std::max(onsetGuardMs, retriggerMs), config.analysisRate());
    picker.multiplier = config.strictPeaks ? strictPeakRatio : peakRatio;
}

void OnsetTracker::advance(std::int64_t streamPosition, std::int64_t hostPosition) noexcept
{
    // A host may hold its timeline still for a while as it starts to play, or jump on it. The hops are then laid on
    // the timeline afresh from where it stands, so that what is found at a place does not depend on how the host got
    // there.
    const std::int64_t hostLead = hostPosition - streamPosition;
    const bool aligns = config.alignHops && hostPosition >= 0 && alignedLead != hostLead;
    if (aligns && !stream.isPlaced())
        gridShift = -floorModulo(hostLead, stream.factor());
    stream.place(streamPosition - gridShift);
    if (aligns) {
        alignHopGrid(hostLead);
        alignedLead = hostLead;
    }
}

OnsetTracker::Result OnsetTracker::scan(std::span<const float> left, std::span<const float> right, bool inputSilent)
{
    reserveFor(std::ssize(left));
    auto signal = stream.process(left, right, inputSilent);
    const bool signalSilent = stream.lastBlockSilent();
    while (!signal.empty()) {
        // Until the next hop ends or a candidate falls due, a sample only joins the history and the silence count.
        const auto run = signal.first(static_cast<std::size_t>(std::min(std::ssize(signal), samplesToNextEvent())));
        signal = signal.subspan(run.size());
        // Once the history holds nothing but +0, more of it would only write +0 over +0.
        if (inputSilent && signalSilent && silentTail >= history.length())
            history.pushHeldSilence(std::ssize(run));
        else
            history.push(run);
        silentTail = signalSilent ? silentTail + std::ssize(run) : 0;
        judge.observe(run, signalSilent);
        progress.hopFill += static_cast<int>(run.size());
        if (progress.hopFill == hopLength)
            analyseHop();
        if (const auto candidate = takeDue(progress.queue, now()))
            resolveQueued(*candidate);
        if (progress.held && now() + 1 - progress.heldOnset >= levelReach)
            releaseHeld();
        if (const auto candidate = takeDue(progress.pending, now()))
            resolvePending(*candidate);
    }
    return {hops.view(), captures.view()};
}

std::int64_t OnsetTracker::samplesToNextEvent() const noexcept
{
    const std::int64_t hopEnd = std::max(hopLength - progress.hopFill, 1);
    const std::int64_t release = progress.held ? std::max(progress.heldOnset + levelReach - 1 - now(), std::int64_t{1})
                                               : std::numeric_limits<std::int64_t>::max();
    return std::min(
        {hopEnd, release, samplesUntilDue(progress.queue, now()), samplesUntilDue(progress.pending, now())});
}

void OnsetTracker::reprime() noexcept
{
    progress.origin = now() + 1;
    progress.hopFill = 0;
    stream.restartCount();
    spectrum.reset();
    picker.reset();
    rise.restart();

    std::array<float, frameLength - hopLength + captureLength> replay{};
    std::ranges::copy(history.newest(captureLength), replay.end() - captureLength);
    SlidingMedian::Result pick;
    for (int start = 0; start < captureLength; start += hopLength)
        pick = pickPeak(std::span(replay).subspan(start, frameLength));
    offerCandidate(pick);
}

void OnsetTracker::reserveFor(std::int64_t blockLength)
{
    if (blockLength > reservedBlock) {
        hops.reserve(blockLength / hopLength + 2);
        captures.reserve(blockLength / hopLength + 8);
        reservedBlock = blockLength;
    }
    hops.clear();
    captures.clear();
}

void OnsetTracker::alignHopGrid(std::int64_t hostLead) noexcept
{
    const std::int64_t lead = hostLead + gridShift;
    const std::int64_t hostIndex =
        stream.nextOutputPosition() + (lead - floorModulo(lead, stream.factor())) / stream.factor();
    progress.hopFill = static_cast<int>(floorModulo(hostIndex, hopLength));
}

void OnsetTracker::analyseHop() noexcept
{
    progress.hopFill = 0;
    const auto pick = pickPeak(history.newest(frameLength), silentTail >= frameLength);
    const float strength = progress.strengths.back();
    if (config.keepStrength)
        raiseSecond(progress.pending, strength);
    raiseSecond(progress.queue, strength);

    HopRecord hop{.index = progress.hopCount++,
                  .position = position(),
                  .strength = strength,
                  .smoothed = pick.smoothed,
                  .threshold = pick.threshold,
                  .isPeak = qualifies(pick),
                  .becameCandidate = offerCandidate(pick)};
    if (levelTests().overRecent)
        hop.flags = HopRecord::LevelTestsArmed;
    hop.measureLevels(history.newest(hopLength), silentTail >= hopLength);
    judge.observeHop(hop.peak);
    hops.add(hop);
}

SlidingMedian::Result OnsetTracker::pickPeak(std::span<const float> frame, bool frameSilent) noexcept
{
    const auto change = spectrum.push(frame, frameSilent);
    auto& strengths = progress.strengths;
    strengths = {strengths[1], strengths[2], change.flux * change.highFrequencyContent};
    if (config.dualCandidates) {
        auto& risesDb = progress.risesDb;
        risesDb = {risesDb[1], risesDb[2], riseOverRing()};
    }
    const auto pick = picker.push(strengths.back());
    progress.peakPick = std::exchange(progress.latestPick, pick);
    return pick;
}

float OnsetTracker::riseOverRing() noexcept
{
    // The ring's decay is measured over the two frames before this one, which must lie after the last stroke's
    // attack; long after it there is no ring left to measure.
    const float riseDb = spectrum.lastFrameSilent() ? rise.pushSilence() : rise.push(spectrum.magnitudesOfLastFrame());
    const auto& lastOnset = progress.normal.lastOnset;
    const bool onRing = lastOnset && now() + 1 - ringRiseFrom >= *lastOnset &&
                        static_cast<double>(now() - *lastOnset) < ringSeconds * config.analysisRate();
    return onRing ? riseDb : RelativeRise::unknown;
}

bool OnsetTracker::qualifies(const SlidingMedian::Result& pick) const noexcept
{
    const bool sifts = config.strictPeaks && config.peakRatio > strictPeakRatio;
    return pick.isPeak && (!sifts || pick.strength > config.peakRatio);
}

bool OnsetTracker::risesOnRing(const SlidingMedian::Result& pick) const noexcept
{
    // A peak ratio raised over the picker's own asks every candidate to stand out of the strength itself.
    const bool tom = config.playsToms;
    return config.dualCandidates && config.peakRatio <= strictPeakRatio && pick.risesMost &&
           progress.peakPick.smoothed >=
               (tom ? tomOnRingThresholdShare : strokeOnRingThresholdShare) * progress.peakPick.threshold &&
           pick.smoothed >= strokeOnRingAfterShare * pick.threshold &&
           std::ranges::max(progress.risesDb) >= strokeOnRingRiseDb;
}

bool OnsetTracker::risesFarOnRing(const SlidingMedian::Result& pick) const noexcept
{
    return config.dualCandidates && config.peakRatio <= strictPeakRatio && pick.risesMost &&
           progress.peakPick.smoothed >= strokeFarOnRingThresholdShare * progress.peakPick.threshold &&
           pick.smoothed >= strokeFarOnRingAfterShare * pick.threshold &&
           std::ranges::max(progress.risesDb) >= strokeFarOnRingRiseDb;
}

/// Returns whether the peak became a candidate that will be reported.
bool OnsetTracker::offerCandidate(const SlidingMedian::Result& pick) noexcept
{
    const bool strokeOnRing = risesOnRing(pick);
    const bool onlyFarOnRing = !qualifies(pick) && !strokeOnRing && risesFarOnRing(pick);
    if (!pick.isPeak && !strokeOnRing && !onlyFarOnRing)
        return false;

    const float strength = progress.strengths.back();
    const bool inDeadTime = now() < progress.normal.nextAllowed;
    const OnsetCandidate candidate{
        .due = now() + candidateWait,
        .strength = strength,
        .second = config.keepStrength ? strength : CandidateGate::notKept,
        .recent = levelTests().overRecent ? std::ranges::max(progress.strengths) : CandidateGate::notKept,
        // The picker finds a peak two hops late.
        .peakStrength = config.dualCandidates ? progress.strengths.front() : CandidateGate::notKept,
        .riseOverRingDb = std::ranges::max(progress.risesDb),
        .mustRiseAsStroke = onlyFarOnRing,
        .onRingOnly = !qualifies(pick) && (strokeOnRing || onlyFarOnRing),
        .normal = (qualifies(pick) || strokeOnRing || onlyFarOnRing) && !inDeadTime,
        .strict = hasStrictPath() && now() >= progress.strict.nextAllowed};

    if (hasQueue() && qualifies(pick) && inDeadTime && now() >= progress.queued.nextAllowed)
        addTo(progress.queue, candidate);
    const bool hasRoom = config.dualCandidates || progress.pending.empty();
    return (candidate.normal || candidate.strict) && hasRoom && addTo(progress.pending, candidate) && candidate.normal;
}

void OnsetTracker::resolvePending(const OnsetCandidate& candidate) noexcept
{
    const auto examined = examine(candidate, (hasStrictPath() ? progress.strict : progress.normal).lastOnset);
    const auto& ruling = examined.ruling;
    if (candidate.normal)
        handOn(captureOf(candidate, examined));
    if (!ruling.verdict.accepted())
        return;

    const std::int64_t onset = config.dualCandidates ? windowStart() + examined.onset : now();
    if (candidate.normal) {
        progress.normal = {onset + deadTime, onset};
        progress.queued.nextAllowed = onset + onsetGuard;
    }
    if (candidate.strict)
        progress.strict = {onset + deadTime, onset};
    if (candidate.strict || !hasStrictPath()) {
        attacks.learn(history.newest(captureLength + strokeReach), examined.onset + strokeReach);
        judge.learn(candidate, ruling);
        if (config.dualCandidates)
            rise.learnStroke();
    }
}

/// The window ends two hops after the hop whose strength peaked, which may be the hop that the stroke begins in: a soft
/// kick's window then ends before its body has peaked, and the level read from it would change with where the stroke
/// falls in the hop. The gate has judged the window as it fell due; the hit is handed on once the stroke has sounded
/// `levelReach` samples, or sooner where another capture follows it. `reset` forgets it with the candidates pending;
/// `reprime` keeps it as it keeps them.
void OnsetTracker::handOn(const CaptureRecord& capture) noexcept
{
    if (progress.held)
        releaseHeld();
    const std::int64_t onset = now() + 1 - std::ssize(capture.window) + capture.onsetIndex;
    const bool heardEnough = now() + 1 - onset >= levelReach;
    if (capture.accepted && capture.onsetIndex >= 0 && !heardEnough && std::ssize(capture.window) == captureLength &&
        capture.dueIndex == now() - progress.origin) {
        progress.held = capture;
        progress.heldOnset = onset;
        progress.heldEnd = now();
        return;
    }
    captures.add(capture);
}

/// The hit keeps the window that was judged, so that it lies where a detector's hit of its peak lies: a search of the
/// stored columns finds it there again. The history still holds that window and its reach, since `levelReach` is
/// shorter than `strokeReach`.
void OnsetTracker::releaseHeld() noexcept
{
    CaptureRecord capture = *std::exchange(progress.held, std::nullopt);
    const auto heard = history.endingAt(now(), captureLength);
    capture.level = std::max(
        capture.level, CandidateJudge::peakAfterOnset(heard, static_cast<int>(progress.heldOnset - windowStart())));
    capture.position = stream.countAfter(progress.heldEnd - progress.origin);
    capture.window = history.endingAt(progress.heldEnd, captureLength);
    capture.reach = history.endingAt(progress.heldEnd, captureLength + strokeReach);
    capture.dueIndex = progress.heldEnd - progress.origin;
    captures.add(capture);
}

void OnsetTracker::resolveQueued(const OnsetCandidate& candidate) noexcept
{
    const auto latestOnset =
        std::max({progress.normal.lastOnset, progress.strict.lastOnset, progress.queued.lastOnset});
    const auto examined = examine(candidate, latestOnset);
    if (!examined.ruling.verdict.accepted())
        return;

    const std::int64_t onset = windowStart() + examined.onset;
    progress.queued = {onset + onsetGuard, onset};

    CaptureRecord capture = captureOf(candidate, examined);
    capture.accepted = false;
    capture.reason = CandidateClass::Queued;
    capture.queued = true;
    handOn(capture);
}

OnsetTracker::Examined OnsetTracker::examine(const OnsetCandidate& candidate,
                                             std::optional<std::int64_t> lastOnset) noexcept
{
    std::optional<std::int64_t> searchStart;
    if (lastOnset)
        searchStart = *lastOnset + onsetGuard - windowStart();
    auto ruling = judge.judge(candidate, history.newest(captureLength + strokeReach), searchStart, levelTests());
    judge.hear(candidate, ruling);

    if (HopRecord* hop = hops.newest()) {
        const bool endsWithWindow = hop->position == position();
        if (ruling.risesOverRecent)
            hop->flags |= HopRecord::RisesOverRecent;
        if (endsWithWindow && ruling.risesOverHistory)
            hop->flags |= HopRecord::RisesOverHistory;
        if (endsWithWindow && ruling.addsAsAnotherDrum)
            hop->flags |= HopRecord::AddsAsAnotherDrum;
        if (endsWithWindow && ruling.start != SilenceTracker::Start::InSound)
            hop->startsAfterSilence = true;
    }
    // Placing the stroke may give the ruling the level search's onset, which the capture then carries.
    const int onset = strokeStart(ruling, searchStart);
    return {ruling, onset};
}

/// The onset search finds the attack in the window. A stroke whose strength peaks late, with a loud burst after the
/// stick's first transient, may have begun before the window's searched part; never before the previous hit. A stroke
/// on the previous one's ring is placed by what that ring cannot foretell; one begun before the searched part, only
/// where the drum sounds on in that ring's modes after its attack. Where what departed from the ring was another
/// drum's bleed, which died away before the stroke's own attack stepped out of it, the stroke is placed from its
/// attack, as though nothing had departed; it is judged where it was found all the same.
///
/// The reach counts from where the search began, or from the attack where that lies earlier: the attack found late in
/// the window, on a brushed stroke's later swell or on another drum struck while it still sounds, may lie further after
/// the stroke's first transient than the reach, and every stroke still begins no further before its window.
///
/// Where the lane is not struck with a stick, a stroke placed over what still sounds then moves to where it matches
/// the lane's own strokes out of quiet.
int OnsetTracker::strokeStart(CandidateJudge::Ruling& ruling, std::optional<std::int64_t> searchStart) noexcept
{
    const int onset = searchedStrokeStart(ruling, searchStart);
    // A drum struck with a stick opens with its wires' or its stick's noise, which no two strokes repeat.
    if (onset < 0 || !ruling.verdict.accepted() || judge.struckWithStick())
        return onset;
    const auto earliest = std::max<std::int64_t>(searchStart.value_or(-strokeReach) + strokeReach, 0);
    return attacks.align(history.newest(captureLength + strokeReach), onset + strokeReach, static_cast<int>(earliest)) -
           strokeReach;
}

int OnsetTracker::searchedStrokeStart(CandidateJudge::Ruling& ruling, std::optional<std::int64_t> searchStart) noexcept
{
    if (ruling.onset < 0 || !ruling.verdict.accepted())
        return ruling.onset;
    const auto reached = history.newest(captureLength + strokeReach);
    int onset = ruling.onset;
    if (ruling.reachedUnderRing) {
        if (!ringedOnset.beginsAtLevelOnset(reached, ruling.levelOnset + strokeReach, ruling.onset + strokeReach,
                                            searchRate))
            return ruling.onset;
        onset = ruling.levelOnset;
        ruling.search.onset = onset;
        ruling.search.underRing = false;
    }
    const std::int64_t earliest = std::max(searchStart.value_or(std::numeric_limits<std::int64_t>::min()),
                                           std::int64_t{std::min(onset, searchHead)} - strokeReach);
    const auto searched = std::max<std::int64_t>(searchStart.value_or(0), searchHead);
    const auto ringFrom = std::max<std::int64_t>(searchStart.value_or(-strokeReach) + strokeReach, 0);
    const bool onWires = ruling.ringCrossingsPerSecond > CandidateGate::crossingsOfNoisyRings;
    const RingBefore ringBefore =
        ruling.onLaneWires ? RingBefore::LaneWires : (onWires ? RingBefore::Wires : RingBefore::Any);
    const int riseStart = findStrokeStart(reached, onset + strokeReach, static_cast<int>(earliest + strokeReach),
                                          static_cast<int>(searched + strokeReach), true, searchRate, ringBefore);
    if (riseStart != onset + strokeReach)
        return ringedOnset.placeReachedBack(reached, riseStart, static_cast<int>(ringFrom), searchRate) - strokeReach;
    // The level search may have taken the last stroke's ring crossing the quarter just before the stroke.
    const int start = attackPastRing(reached, onset, searchStart, static_cast<int>(ringFrom)) + strokeReach;
    return ringedOnset.place(reached, start, static_cast<int>(ringFrom), searchRate) - strokeReach;
}

/// The attack after the level onset's crossing where that crossing comes at the ring's level and pace and the ring
/// foretells it; else the level onset. Passing over the crossing only ever moves the onset later.
int OnsetTracker::attackPastRing(std::span<const float> reached, int onset, std::optional<std::int64_t> searchStart,
                                 int ringFrom) noexcept
{
    const int pastRing = findOnsetPastRing(
        reached.last(captureLength), static_cast<int>(std::max<std::int64_t>(searchStart.value_or(0), 0)), searchRate);
    return pastRing > onset && ringedOnset.foretellsCrossing(reached, onset + strokeReach, ringFrom, searchRate)
               ? pastRing
               : onset;
}

CaptureRecord OnsetTracker::captureOf(const OnsetCandidate& candidate, const Examined& examined) const noexcept
{
    const auto& ruling = examined.ruling;
    const int shift = examined.onset < ruling.onset ? std::max(searchHead - examined.onset, 0) : 0;
    const std::int64_t last = now() - shift;
    return {.position = stream.countAfter(last - progress.origin),
            .level = ruling.verdict.level,
            .strength = candidate.strength,
            .accepted = ruling.verdict.accepted(),
            .reason = ruling.verdict.reason,
            .window = history.endingAt(last, captureLength),
            .reach = history.endingAt(last, captureLength + strokeReach),
            .onsetIndex = examined.onset + shift,
            .searched = shift == 0 ? ruling.search : SearchedOnset{},
            .dueIndex = candidate.due - progress.origin - shift,
            .forcedAtStreamStart = ruling.forced && ruling.start == SilenceTracker::Start::AfterLeadingSilence,
            .retested = ruling.verdict.retested,
            .clearOfRing = ruling.verdict.clearOfRing,
            .bleedAfterJump = ruling.bleedAfterJump,
            .bleedOpening = ruling.verdict.openedOnBleed};
}

CandidateJudge::LevelTests OnsetTracker::levelTests() const noexcept
{
    const bool on = config.dualCandidates && levelHistoryOn && levelTestsOn;
    return {.overRecent = on && config.levelCheck && config.keepStrength, .overHistory = on && config.levelCheckLate};
}

} // namespace bt6::dsp
