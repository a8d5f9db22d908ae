/*
 * Takes one lane from input to sound, a block at a time. detectHits() comes first: it stores the
 * block that the later steps read, scans the input and fills the hits. Planned hits are built from
 * the map, and dropCovered() removes the heard ones that the plan plays instead.
 * renderInstrument() then renders what is left through the samples, the synth and the effects. The
 * take shift remembers whether a stroke was played live or from the map, so that the two roads do
 * not both sound it.
 */
#include "engine/lane/Lane.h"

#include "core/Lane.h"
#include "dsp/articulation/TomPitch.h"
#include "dsp/math/Levels.h"
#include "sources/instrument/Instrument.h"

#include <cmath>
#include <utility>

namespace bt6::engine {
namespace {

constexpr int recentInputFrames = 9600;

/// The envelope trigger's preset: the lane on which such a drum usually plays.
int drumClassOf(const Instrument* instrument) noexcept
{
    const bool known = instrument != nullptr && instrument->drumType != lib::DrumType::Unknown;
    return known ? static_cast<int>(instrument->drumType) : dsp::EnvelopeTriggerSettings::otherDrum;
}

/// The lane model's output for such a drum; -1 for none.
int modelClassOf(const Instrument* instrument) noexcept
{
    using enum lib::DrumType;
    // The position in this array is the model's class number, so its order must not change: Kick
    // gives 2. An unknown drum or no instrument is not found and gives -1, which keeps the lane
    // model from running.
    constexpr std::array modelOrder{Cymbal, HiHat, Kick, Snare, Tom};
    const auto found = std::ranges::find(modelOrder, instrument != nullptr ? instrument->drumType : Unknown);
    return found != modelOrder.end() ? static_cast<int>(found - modelOrder.begin()) : -1;
}

} // namespace

std::uint64_t Lane::seedOf(std::uint64_t engineSeed, int laneIndex) noexcept
{
    // Lane 3 with engine seed 2 gets 2 * 31 + 3 + 1 = 66. The rack uses the same formula for a
    // spare chain, so a slot's seed does not depend on when its chain was made.
    return engineSeed * 31 + static_cast<std::uint64_t>(laneIndex) + 1;
}

void Lane::prepare(const DetectorConfig& newConfig, int laneIndex, std::uint64_t engineSeed, SampleStreamer* streamer)
{
    config = newConfig;
    index = laneIndex;
    liveMode = false;
    const auto seed = seedOf(engineSeed, index);
    chain.prepare(config, seededPicker(engineSeed, static_cast<std::uint64_t>(index)), streamer);
    scan.prepare(config, index);
    if (index == core::lanes::Toms)
        scan.history.passRings(dsp::tomRingStretch(config.analysisRate()));
    stack.forEachChain([&](int slot, SlotChain& slotChain) { slotChain.prepare(config, seed, slot, streamer); });
    modelRunner.prepare(config.sampleRate, config.blockSize);
    synth.prepare(config.sampleRate, seed);
    effects.prepare(config, index);
    slotBuffer.resize(config.blockSize);
    takeShift.prepare(config.sampleRate);
    // Needs the synth and effects prepared, as it reads the synth's lead and the stealth fade from
    // them.
    updateCoefficients();
    reset();
}

void Lane::setLookahead(std::int64_t frames, bool useEnvelopeTrigger)
{
    // A negative lookahead counts as none. The main chain, the stack and the effects must all get
    // the same value, or their outputs would no longer line up.
    config.lookahead = std::max<std::int64_t>(0, frames);
    liveMode = useEnvelopeTrigger;
    chain.setLookahead(config.lookahead);
    stack.forEachChain([this](int, SlotChain& slot) { slot.chain.setLookahead(config.lookahead); });
    effects.setLookahead(config.lookahead);
    // Map hits queued under the old lookahead are dropped.
    mapHits.reset();
    applyFrontEnd();
    // The synth's lead depends on live mode, so the settings are worked out again.
    updateCoefficients();
}

void Lane::applyFrontEnd()
{
    // Run again for a new instrument too, because the trigger's preset follows the drum type.
    scan.frontEnd.setPreChainMode(liveMode, config.lookahead, drumClassOf(chain.instrument()));
    if (liveMode)
        chain.voices.clearChokeEvents();
}

void Lane::setInstrument(const Instrument* instrument, LaneDetectors& learned)
{
    // Without an instrument nothing of the lane is rendered, so what it holds would sound with the next one.
    if (instrument == nullptr && hasInstrument()) {
        silenceStack();
        synth.reset();
        effects.clearTails();
    }
    // The detectors arrive already learned, so that this can run while the audio thread is held
    // out.
    chain.setInstrument(instrument, learned.live);
    mapHits.setDetector(learned.planned);
    // From here to the openness, everything heard or waiting for the old instrument is dropped, so
    // that its hits are not played by the new one.
    scan.forgetInstrument();
    hits.reset();
    effects.stealth.reset();
    modelRunner.setLaneClass(modelClassOf(instrument));
    openness = {};
    // Has to follow the chain's change, as it reads the drum type from the chain's instrument.
    applyFrontEnd();
}

void Lane::silenceStack() noexcept
{
    for (SlotChain* slot : stack.active()) {
        slot->reset();
        slot->chain.voices.releaseVoices();
    }
}

void Lane::setSlotInstrument(int slot, const Instrument* instrument, detect::Al6& learned,
                             std::unique_ptr<SlotChain>& spare)
{
    // The spare is taken only for a slot without a chain that gets an instrument; otherwise it
    // stays with the caller. Emptying a slot keeps its chain, which then holds no instrument.
    if (stack.chainAt(slot) == nullptr && instrument != nullptr)
        stack.adopt(slot, std::move(spare));
    if (SlotChain* slotChain = stack.chainAt(slot)) {
        // A chain just adopted has missed all earlier calls, so it is given the lane's lookahead
        // here and the current settings below.
        slotChain->chain.setLookahead(config.lookahead);
        slotChain->setInstrument(instrument, learned);
        stack.applySettings(current);
    }
}

void Lane::applyParams(const LaneParams& newParams, float autoHatChoke) noexcept
{
    current = newParams;
    // The value passed in replaces the one within the parameters.
    current.autoHatChoke = autoHatChoke;
    updateCoefficients();
}

void Lane::updateCoefficients() noexcept
{
    scan.applySettings(current);
    chain.applySettings(current);
    effects.configure(current);
    // The synth may lead only outside live mode and without stealth.
    synth.configure(current.synth, !liveMode && !current.stealthOn);
    // Both values are read after effects and synth have been configured above; earlier they would
    // belong to the former settings.
    chain.scheduler.extraDelay = current.stealthOn ? effects.stealth.fadeSamples() : 0;
    chain.scheduler.synthLead = synth.lead();
    stack.applySettings(current);
}

void Lane::reset() noexcept
{
    chain.reset();
    for (SlotChain* slot : stack.active())
        slot->reset();
    scan.reset();
    forgetHearing();
}

// Follows the same path as reset(), but chains and scan take their own jump instead of a full
// reset.
void Lane::jump() noexcept
{
    chain.jump();
    for (SlotChain* slot : stack.active())
        slot->jump();
    scan.jump();
    forgetHearing();
}

void Lane::judgeHeardCandidates(std::span<const ModelCandidate> candidates) noexcept
{
    if (!hasInstrument())
        return;
    // Candidates are all added before the one judgement, so that they are weighed together.
    for (const auto& candidate : candidates)
        scan.windowJudge.add(candidate);
    scan.judgeHeard();
}

void Lane::forgetHearing() noexcept
{
    modelRunner.reset();
    mapHits.reset();
    takeShift.reset();
    hits.reset();
    synth.reset();
    effects.reset();
    openness = {};
    // The next block then does not count as a continuation, and a track position behind the old
    // one is not passed to the scan as a wrap.
    hearsOn = false;
}

// Narrower than a jump: chains, waiting hits, synth and effects go on as they are.
void Lane::resetPlayback() noexcept
{
    scan.frontEnd.reprime();
    scan.windowJudge.reset();
    modelRunner.reset();
}

void Lane::restartSampleChoice(std::int64_t position) noexcept
{
    chain.resetRandomWalk(position);
    stack.forEachChain([position](int, SlotChain& slot) { slot.chain.resetRandomWalk(position); });
}

void Lane::restartGenerators() noexcept
{
    chain.restartGenerator();
    stack.forEachChain([](int, SlotChain& slot) { slot.chain.restartGenerator(); });
}

// The main chain's probe setting decides for the whole lane; when it is off the stack's chains are
// left alone too. The same holds for the two methods below.
void Lane::followRecording(bool otherAudio) noexcept
{
    if (!chain.polarity.probeEnabled)
        return;
    const auto follow = [otherAudio](InputPolarity& polarity) { otherAudio ? polarity.setAside() : polarity.resume(); };
    follow(chain.polarity);
    stack.forEachChain([&](int, SlotChain& slot) { follow(slot.chain.polarity); });
}

void Lane::returnToRecording() noexcept
{
    if (!chain.polarity.probeEnabled)
        return;
    chain.polarity.takeBack();
    stack.forEachChain([](int, SlotChain& slot) { slot.chain.polarity.takeBack(); });
}

void Lane::doubtRecording(bool differs) noexcept
{
    if (!chain.polarity.probeEnabled)
        return;
    const auto follow = [differs](InputPolarity& polarity) { differs ? polarity.doubt() : polarity.trust(); };
    follow(chain.polarity);
    stack.forEachChain([&](int, SlotChain& slot) { follow(slot.chain.polarity); });
}

void Lane::beginExport(std::int64_t position) noexcept
{
    // States are saved before voices are released and the stack is silenced, or endExport() would
    // bring back the emptied ones.
    chain.saveState(position, false);
    // The export starts with a fresh take shift, which needs its own prepare() for the sample
    // rate. The live one waits in exportedShift.
    exportedShift = std::exchange(takeShift, {});
    takeShift.prepare(config.sampleRate);
    chain.voices.releaseVoices();
    scan.saveState();
    stack.forEachChain([position](int, SlotChain& slot) { slot.chain.saveState(position, true); });
    silenceStack();
    effects.restartStrip();
}

// Must be paired with beginExport(), whose saved states and take shift it puts back.
void Lane::endExport() noexcept
{
    takeShift = exportedShift;
    chain.restoreState();
    scan.restoreState();
    stack.forEachChain([](int, SlotChain& slot) { slot.chain.restoreState(); });
}

void Lane::addMidiTrigger(std::int64_t notePosition, float velocity, int zone) noexcept
{
    // A note at 1000 with a lookahead of 480 is entered at 1480, in line with the delayed audio.
    // Without an instrument it is dropped.
    if (hasInstrument())
        scan.midiHits.add(notePosition + config.lookahead, velocity, zone);
}

void Lane::noteOpenness(float value, std::int64_t position) noexcept
{
    // A negative value means none. With one held for position 5000, another for 4800 comes too
    // late and is ignored, while one for 5000 replaces it.
    if (value >= 0.0f && position >= openness.position)
        openness = {std::min(value, 1.0f), position};
}

void Lane::detectHits(ConstStereoSpan input, const ScanBlock& segment, const Listening& listening) noexcept
{
    // A loop's wrap brings the captured hits due again.
    const bool wrapped =
        segment.trackPos >= 0 && block.trackPos >= 0 && segment.trackPos < block.trackPos + block.frames;
    if (wrapped)
        takeShift.forgetPlayed();
    // The wrap test above needs the previous block. If that was 512 frames at 48000, a segment at
    // 48512 goes straight on and one at 0 has wrapped; a negative track position tells nothing.
    block = segment;
    const bool heardBefore = std::exchange(hearsOn, true);
    // Cleared before the early return, so that a lane without an instrument does not keep an old
    // result.
    scanned = nullptr;
    if (!hasInstrument())
        return;

    // Building the context also feeds the model's candidates to the window judge, which must
    // happen before the scan. Openness is passed on only for a chain that routes hi-hats.
    TriggerScan::Context context{block, takeModelCandidates(input, listening), listening.alignToTrack,
                                 chain.routesHiHat() ? openness.value : -1.0f};
    context.wrapped = wrapped && heardBefore;
    const auto processed = effects.processInput(input, listening.audition, listening.inputSilent);
    // Asked after the input has been processed, since the effects may change whether it is silent.
    context.inputSilent = effects.leftSilence();
    scanned = &scan.scanTriggers(processed, context);
    if (!liveMode)
        mapHits.scheduleMapHits(*scanned, block);

    // Choke levels expire one second after the block's start; the stack gets the same limit, so
    // that its chains agree with the main one.
    const auto levelExpiry = block.start + static_cast<std::int64_t>(config.sampleRate);
    for (const auto& level : scanned->levels)
        chain.voices.addChokeEvent(level.onset, level.heardTime, levelExpiry, level.level);
    stack.beginBlock(block.start);
    stack.takeScan(*scanned, block, levelExpiry);

    hits.takeScanned(scanned->hits, block.frames);
    for (const auto& lead : chain.scheduler.emittedLeads())
        synth.leadEvents.push(lead);
}

HitSource Lane::takeModelCandidates(ConstStereoSpan input, const Listening& listening) noexcept
{
    // Candidates for the kit come first, and even an empty list keeps the lane's own model out.
    // Without either model the tracker is the source.
    if (listening.kitCandidates) {
        for (const auto& candidate : *listening.kitCandidates)
            scan.windowJudge.add(candidate);
        return HitSource::KitModel;
    }
    if (!listening.useLaneModel || !modelRunner.enabled() || modelRunner.laneClass() < 0)
        return HitSource::Tracker;

    modelRunner.pushBlock(input.left.data(), input.right.data(), input.frames(), block.start);
    for (const auto& found : modelRunner.hits())
        scan.windowJudge.add({found.position, found.probability, found.threshold});
    modelRunner.takeHits(static_cast<int>(modelRunner.hits().size()));
    return HitSource::LaneModel;
}

void Lane::dropCovered(bool kitMode) noexcept
{
    const auto plan = block.plan;
    const auto isHeard = [kitMode](const auto& hit) {
        return hit.origin == HitOrigin::Live || (kitMode && hit.origin == HitOrigin::Windowed);
    };
    // An exact captured match decides alone: in coverage the plan plays it, unless it has already
    // sounded live. Next, a moved hit that played live keeps this one. Only then do analysed
    // ranges and, in kit mode, the plan's coverage count.
    const auto isCovered = [&](const auto& hit) {
        if (!isHeard(hit))
            return false;
        if (const auto* captured = plan.capturedHitOf(hit.mapPos, hit.mapWindowPos))
            return captured->inCoverage && !takeShift.playedLive(captured->position);
        if (const auto* moved = plan.movedHitOf(hit.mapPos, hit.mapWindowPos, takeShift.reachFrames());
            moved && moved->inCoverage && takeShift.playedLive(moved->position))
            return false;
        return plan.isAnalysed(hit.mapPos, hit.mapWindowPos) ||
               (kitMode && plan.coversLiveHit(hit.mapPos, hit.mapWindowPos, chain.identity()));
    };
    // Runs for all heard hits before any is cancelled, because isCovered asks the take shift about
    // what is noted here.
    for (const auto& hit : hits.all()) {
        if (!isHeard(hit))
            continue;
        auto pairing = TakeShift::Pairing::Matched;
        const auto* captured = plan.capturedHitOf(hit.mapPos, hit.mapWindowPos);
        if (captured == nullptr) {
            // Without an exact match the hit is paired with a captured one within the take shift's
            // reach, and marked as the weaker kind of pairing.
            pairing = TakeShift::Pairing::Nearest;
            captured = plan.movedHitOf(hit.mapPos, hit.mapWindowPos, takeShift.reachFrames());
        }
        if (captured == nullptr || !captured->inCoverage)
            continue;
        takeShift.livePlays(captured->position, plan.onsetShift(*captured, hit.mapPos, hit.mapWindowPos),
                            plan.hasUnchangedHitAt(captured->position), pairing);
        // A plan still measuring the hit holds no trigger of it, so only a copy that the lane lines up could play it.
        // Where none does, the stroke plays live: a plan made while the host stood, as where the message thread renders
        // ahead of time and has yet to hand the measure over, and a loop's wrap inside the hit's window, as for a
        // stroke just after a loop's start in the round after the one that captured it.
        if (plan.awaitsMeasureOf(*captured) && (plan->madeWhileStanding || !mapHits.linesUp(*captured, block)) &&
            !takeShift.playedLive(captured->position))
            takeShift.notePlayedLive(captured->position);
    }
    hits.cancelIf(isCovered);
    // Leads carry the same origin and map positions as hits, so one test serves both, and a
    // dropped hit does not leave its synth layer behind.
    synth.leadEvents.eraseIf(isCovered);
}

void Lane::releaseWaitingMapHits() noexcept
{
    // A hit whose live one has played in its place has sounded already; one that sounds here leaves its live one out.
    mapHits.releaseDueMapHits(block, [this](const HitRecord& hit) {
        if (takeShift.playedLive(hit.mapHitPos))
            return;
        takeShift.notePlayedFromMap(hit.mapHitPos);
        hits.addHitToStack(hit, hit.hitPos);
    });
}

bool Lane::fitsLane(const map::PlanTrigger& trigger) const noexcept
{
    // A plan that names no instrument fits any. A trigger added in the session also needs the plan
    // to be made for this chain's identity.
    const auto* planned = block.plan.instrument();
    return hasInstrument() && (planned == nullptr || planned == chain.instrument()) &&
           (!trigger.sessionAdded || block.plan.wasMadeFor(chain.identity()));
}

std::optional<HitRecord> Lane::plannedHit(const MapHitRef& ref) noexcept
{
    const auto& trigger = *ref.trigger;
    // Refused are a trigger for another instrument, one already waiting among the map hits, and a
    // captured one that is left to its live stroke while the plan still holds it unchanged.
    if (!fitsLane(trigger) || mapHits.hasQueued(trigger, block) ||
        (!trigger.added && takeShift.leavesToLive(trigger.sourcePosition) &&
         block.plan.hasUnchangedHit({trigger.sourcePosition, trigger.tag})))
        return std::nullopt;

    HitRecord hit = MapHitPlayer::recordOf(trigger, block.plan);
    hit.origin = HitOrigin::PreMapped;
    hit.blockOffset = ref.offset;
    // All three positions are the same, as a planned hit needs no alignment: offset 120 in a block
    // at 96000 gives 96120.
    hit.hitPos = hit.alignedPos = hit.playPos = block.start + ref.offset;
    hit.mapPos = block.toTrack(hit.playPos) + ref.shift;
    hit.match.fraction = trigger.fraction;
    hit.startTrim = trigger.sessionValue + ref.startTrim;
    // An added trigger has no captured stroke behind it, so there is no live twin to keep out.
    if (!trigger.added)
        takeShift.notePlayedFromMap(trigger.sourcePosition);
    return hit;
}

void Lane::addLeads(const SegmentPlan& plan) noexcept
{
    for (const auto& [offset, triggerTime, trigger] : plan.planMapHits(index, synth.lead())) {
        // Must build the same key as SynthLeadKey::of() gives for the hit itself, by track time
        // for added triggers and by source position for captured ones. Otherwise the synth would
        // not recognise the hit when it arrives.
        const SynthLeadKey key = trigger->added ? SynthLeadKey{SynthLeadKey::Kind::Added, triggerTime}
                                                : SynthLeadKey{SynthLeadKey::Kind::Planned, trigger->sourcePosition};
        if (fitsLane(*trigger) && !synth.hasLeadFor(key))
            synth.leadEvents.push({offset, trigger->velocity, key, block.fromTrack(triggerTime)});
    }
}

bool Lane::renderInstrument(StereoSpan out, bool outHoldsZero) noexcept
{
    // The hat index is set first, as the chokes below compare by it.
    for (HitRecord& hit : hits.all())
        hit.hatIndex = static_cast<std::int8_t>(chain.hatIndexOf(hit));
    stack.startVoices(hits.all(), block);
    // Chokes are entered before rendering, so that they act within this block at the hit's own
    // offset.
    if (chain.routesHiHat())
        chokeOpenHats();
    const bool samplesSilent = renderSamples(out, outHoldsZero);
    const bool voicesSilent = synth.process(hits.all(), block.start, out, samplesSilent);
    return effects.processOutput(out, hits.all(), synth.isSoloed(), voicesSilent);
}

/// Each hi-hat hit, whichever chain plays it, closes the more open ones in all of them.
void Lane::chokeOpenHats() noexcept
{
    // A choke of 0.05 s at 48000 Hz fades over 2400 frames.
    const auto fadeFrames = static_cast<int>(std::lround(current.autoHatChoke * config.sampleRate));
    const auto choke = [&](const HitRecord& hit) {
        chain.voices.addChoke(hit.blockOffset, hit.hatIndex, fadeFrames);
        for (SlotChain* slot : stack.active())
            slot->chain.voices.addChoke(hit.blockOffset, hit.hatIndex, fadeFrames);
    };
    std::ranges::for_each(hits.all(), choke);
    for (const SlotChain* slot : stack.active())
        std::ranges::for_each(slot->dueHits(), choke);
}

bool Lane::renderSamples(StereoSpan out, bool outHoldsZero) noexcept
{
    ownHits.clear();
    for (const auto& hit : hits.all()) {
        // The main chain leaves out a hit that the stack stands in for or whose sample it lacks.
        // Such a hit is still reported, with sample 0, if it has a place on the track.
        const bool playsIt = !stack.standsInFor(hit) && chain.hasSample(hit.pick.sampleId);
        if (playsIt)
            ownHits.push(hit);
        if (hit.mapPos >= 0)
            reportHit(hit, playsIt ? hit.pick.sampleId : 0);
    }
    const bool silent = chain.renderVoices(ownHits, block.start, out, outHoldsZero);
    for (SlotChain* slot : stack.active())
        slot->render(block.start, slotBuffer.first(block.frames), out);
    // With any active slot the output counts as sounding, whether or not a slot has played
    // something.
    return silent && stack.active().empty();
}

void Lane::reportHit(const HitRecord& hit, int sample) noexcept
{
    // Moves the track position by as much as the sound lies from the hit: a hit at 10000 played at
    // offset 40 of a block at 9984 is 24 late, so map position 5000 is reported as 5024.
    hitEvents.push(LaneHitEvent{.triggerPosition = hit.mapPos + (block.start + hit.blockOffset - hit.hitPos),
                                .sample = sample,
                                .fraction = hit.match.fraction,
                                .matchQuality = hit.match.quality,
                                .startTrim = hit.startTrim,
                                .hitPosition = hit.mapPos,
                                .instrumentId = chain.identity().instrumentId,
                                .velocity = hit.velocity,
                                .origin = hit.origin,
                                .levelFromRms = hit.levelFromRms,
                                .articulation = hit.articulation,
                                .level = hit.level,
                                .rawLevel = hit.rawLevel,
                                .openness = hit.zoneValue,
                                .fallbackOpenness = hit.hatValue,
                                .windowStart = hit.mapWindowPos,
                                .instrumentGeneration = static_cast<std::int64_t>(hit.chainTag),
                                .opennessPosition = hit.mapHitPos,
                                .opennessValue = hit.zoneValue2});
}

float Lane::recentInputPeak() const noexcept
{
    std::array<float, recentInputFrames> frames;
    // The stretch stays the same in time whatever the decimation: 9600 input frames are 4800
    // samples at a decimation of 2.
    const auto samples = std::span(frames).first(frames.size() / static_cast<std::size_t>(config.decimation()));
    scan.history.read(block.end(), std::ssize(samples) - 1, samples);
    return dsp::peakAbs(samples);
}

} // namespace bt6::engine
