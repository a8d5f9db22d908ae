#include "dsp/detect/spectral/CandidateGate.h"

#include "dsp/math/Levels.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace bt6::dsp {

namespace {

using enum CandidateClass;

constexpr float floorMargin = 1e-10f;
/// The fixed limits were set for a lane whose loudest strokes reach full scale; strength grows with the square of the
/// level.
constexpr float leastStrength = 1000.0f;
constexpr double memorySeconds = 0.8;
/// 1 dB: what rises less over the ring before it is the ring's own swell.
constexpr float swellOfRing = 1.122f;
/// A hit of the drum has at least this share of the strength that is typical for its level.
constexpr float leastShare = 0.15f;

/// A tone's peak is sqrt(2) times its RMS; a ring whose peak stands twice as high again is noise.
constexpr float crestOfNoise = 2.0f * std::numbers::sqrt2_v<float>;
/// A stroke on a ring of noise adds half the ring's energy or more.
constexpr float energyRiseOfStroke = 1.2247449f;
/// 12 dB: what stands less out of the ring of a louder hit must be heard in the drum's own band.
constexpr float standsWellOutOfRing = 4.0f;
/// 1 dB: a stroke of the drum raises the ring in the drum's own band at least this much.
constexpr float riseInOwnBand = 1.122f;
/// A new stroke on the ring of the last one rises at least this far over what that ring would have decayed to.
constexpr float riseOverRingOfStrokeDb = 4.0f;
/// 3 dB: a stick's stroke steps the energy of the ring under it up at least this much within a millisecond or two (see
/// `StrokeAttack`); two tones of the ring that beat swell far slower.
constexpr float attackStepOfStrokeDb = 3.0f;
/// A ring that still holds this share of the last stroke's level has hardly begun to fade.
constexpr float heldShareOfStroke = 0.8f;
/// 3.5 dB: a stroke on a ring that holds near the last one's level stands at least this far over that level.
constexpr float louderThanStroke = 1.5f;
/// The lane's strokes sound on at this share of their level or more where a swell of their own may come.
constexpr float soundsOnShareOfStroke = 0.55f;

/// 3.5 dB: a stroke on the ring of the lane's last one stands at least this far over what that stroke would sound.
constexpr float overStrokeGoingOn = 1.5f;
/// 3 dB: the same on a ring of noise, a snare's wires, whose peaks stand far above its energy and hide more of a soft
/// stroke's own, for a stroke that rises 6 dB in the lane's own band.
constexpr float overStrokeGoingOnInNoise = 1.4f;
/// 6 dB: a stroke on a ring of noise rises at least this far in the lane's own band, where the ring and what the last
/// stroke still swells to do not.
constexpr float ownBandRiseOfStroke = 2.0f;
/// A stroke that peaks under the ring before it adds at least this share of what the lane's strokes add from 400 Hz up.
constexpr float upperShareUnderRing = 0.6f;
/// What climbs back to the lane's last stroke out of its ring adds from 400 Hz up no more than this share of what the
/// lane's strokes add there, where it is the drum struck again; another drum's bleed brings its own attack there.
constexpr float mostUpperShareOfStrokeAgain = 1.0f;
/// A beater's strokes add less than a fifth of what they add from 400 Hz up; a snare's, brushed or struck, more.
constexpr float upperShareOfSnare = 0.25f;

/// 5 dB: how far a candidate must stand out of the ring before it to reach that deeper floor where the lane's rings
/// are noise, a snare's wires. Such a ring's peaks stand far above its energy, so that a soft stroke on it stands less
/// out of the ring's peak than on a ring of tone; the bleed that the 18 dB keep out lies on a tom's ring of tone.
constexpr float standsOutOfNoisyRing = 1.7782794f;
/// 12 dB: under a floor that follows a toms lane, what comes 2.5 s or more after the lane's last loud stroke must reach
/// this share of the lane's level. A tom's microphone in a groove hears mostly the other drums' bleed between its
/// fills, as loud as the fills' soft strokes, which come among their loud ones.
constexpr float shareOfLaneBetweenStrokes = 0.25f;
constexpr double strokesApartSeconds = 2.5;
/// Only once the lane has been heard for 3 s: before that it may have heard only its softer opening strokes, its level
/// may still lie far under where it settles, and another drum's bleed may stand 19 dB under it.
constexpr double settlingSeconds = 3.0;

/// A lane that has heard only another drum's spread for this long since its first candidate is played that drum,
/// unless all that it heard in that time lies under `bleedOnlyUnder`.
constexpr double otherDrumFirstSeconds = 1.0;
/// -36 dB: a lane hears this little of a take for a second only where it hears another drum's bleed. A take holds its
/// strokes near full scale, and one recorded with 12 dB of headroom opens a crescendo from its softest strokes 3 dB
/// over it; the bleed of a kick's or a snare's crescendo on the other drums' microphones opens 5 dB or more under it.
constexpr float bleedOnlyUnder = 0.0158489f;
/// Another drum's bleed on a lane's microphone lies far under the strokes of the drum the microphone is set at, which
/// a take holds near full scale: a candidate that reaches a quarter of full scale is a stroke of the take's own drum,
/// however it spreads over the bands, as where a take of another drum is put on the lane.
constexpr float ownDrumFrom = 0.25f;

/// 2 dB: a candidate whose peak stands less over the ring before it has the ring's peak.
constexpr float barelyOverRing = 1.25f;
/// A stroke of the drum adds at least this share of what the lane's strokes add from 400 Hz up.
constexpr float leastUpperShareOfStroke = 0.4f;
/// A stroke that rises out of the ring, but less than 6 dB, adds at least this share of what the lane's strokes add
/// from 400 Hz up: a kick's bleed that lifts a tom's ring that far adds less.
constexpr float leastUpperShareOverRing = 0.25f;

/// Another drum's bleed as loud as the lane's soft strokes, a hi-hat's on a kick's or a snare's microphone 16 dB under
/// its strokes, is told by where it adds its energy, not by its level.
bool addsAsAnotherDrum(const CandidateGate::Evidence& candidate, float laneLevel) noexcept
{
    return candidate.peak < CandidateGate::bleedShareOfLane * laneLevel && CandidateGate::addsUnlikeLane(candidate);
}

bool ringsAsNoise(const CandidateGate::Evidence& candidate) noexcept
{
    return candidate.ringCrest > crestOfNoise && candidate.ringCrossingsPerSecond > CandidateGate::crossingsOfNoise;
}

/// A stick's stroke on the ring of a louder one may peak under it, but where the lane's rings are noise (a snare's
/// wires) it stands out of the ring otherwise: 6 dB up in the lane's own band, an RMS 1.4 times the ring's, 5 dB over
/// what the ring would have decayed to, and an attack whose loudest millisecond steps 6 dB over the ring just before
/// it. A ring of tone swells as far in its own band as its modes beat, and another drum's stick on it attacks as
/// sharply, so the lane's own rings must be noise: more than 1500 zero crossings a second, where a tom's make a few
/// hundred.
bool strikesThroughRing(const CandidateGate::Evidence& candidate) noexcept
{
    constexpr float energyRiseOfStick = 1.4f;
    constexpr float riseOverRingOfStickDb = 5.0f;
    constexpr float attackStepOfStickDb = 6.0f;
    return candidate.ringBefore > 0.0f && candidate.peak < CandidateGate::standsOutOfRing * candidate.ringBefore &&
           candidate.ownBandRise >= ownBandRiseOfStroke && candidate.energyRise >= energyRiseOfStick &&
           candidate.riseOverRingDb >= riseOverRingOfStickDb && candidate.attackStepDb >= attackStepOfStickDb &&
           CandidateGate::ringsOfLaneAreNoise(candidate);
}

/// 4 dB: a stick's attack brings at least so much more than the ring's prediction misses before it.
constexpr float leastUnforetoldOfStroke = 1.5848932f;
/// 12 dB: the lane's soft strokes on a ring stand this near its level; the bleed that its floor lets in lies deeper.
constexpr float nearLaneLevel = 0.25f;

/// 8 dB: a stroke that rises so far over what the last stroke's ring would have decayed to in the lane's bands is struck
/// anew, however dull its onset for its level.
constexpr float riseOverRingOfClearStrokeDb = 8.0f;
/// 12 dB: the same for what it brings over the ring's prediction error before it.
constexpr float unforetoldOfClearStroke = 4.0f;
/// 14 dB: a soft stroke on a ring lies within this of the lane's level, where another drum's loud bleed lies deeper.
constexpr float clearStrokeShareOfLane = 0.2f;

/// A soft tom stroke on a loud ring, a floor tom's struck 90 to 180 ms after the last, may add to the onset strength far
/// less for its level than the drum's strokes add, as a tail's ripple does: the ring's partials swamp it. But it rises
/// 8 dB over what that ring would have decayed to and brings 12 dB more than the ring's own past foretells, which a
/// ripple does not, and stands within 14 dB of the lane's level. Only in a lane known to play toms, whose long rings of
/// tone the forecast reads.
bool strikesClearOfRing(const CandidateGate::Evidence& candidate, float laneLevel) noexcept
{
    return candidate.playsToms && candidate.riseOverRingDb >= riseOverRingOfClearStrokeDb &&
           candidate.unforetold >= unforetoldOfClearStroke && candidate.peak >= clearStrokeShareOfLane * laneLevel;
}

/// A soft stroke soon after a louder one may peak under the loudest of the 40 ms before it, as another drum's bleed on
/// that ring does. A stick that strikes the drum anew brings what the ring's own past does not foretell, 4 dB or more
/// over what the ring's prediction misses before it; so does the bleed of another drum's stick, but that lies further
/// under the lane's level than the soft strokes of the lane do, which stand within 12 dB of it. Only on a ring of
/// tone: a ring of noise hides a stroke's attack in its error.
bool strikesAnew(const CandidateGate::Evidence& candidate, float laneLevel) noexcept
{
    return candidate.unforetold >= leastUnforetoldOfStroke && candidate.peak >= nearLaneLevel * laneLevel &&
           !ringsAsNoise(candidate);
}

/// A candidate whose peak is the ring's, within 1 dB, is a stroke only where it brings what a ring of tone does not
/// foretell: a stroke's attack, at least 4 dB over what the ring's own prediction misses. Another drum's bleed on the
/// ring, or the ring's beat, brings less. A ring that its own past foretells by less than 20 dB, a snare's with its
/// wires or any ring of noise, hides a stroke's attack in its error, so it is left to the other rules.
bool ringForetells(const CandidateGate::Evidence& candidate) noexcept
{
    constexpr float leastForetoldRing = 10.0f;
    return candidate.ringBefore >= 0.0f && candidate.peak < swellOfRing * candidate.ringBefore &&
           !ringsAsNoise(candidate) && candidate.ringForetold >= leastForetoldRing && candidate.unforetold >= 0.0f &&
           candidate.unforetold < leastUnforetoldOfStroke;
}

/// Another drum's bleed from low down, a kick's, or the ring's lowest modes swelling, hardly lifts the ring's peak, and
/// what it adds lies in the lowest bands; a stroke of the lane adds as much higher up, where its attack and body lie.
/// A kick's bleed may lift the ring further, up to the 6 dB that make a hit of its own, but then adds less still up
/// high than a soft stroke of the lane does.
bool addsOnlyLow(const CandidateGate::Evidence& candidate) noexcept
{
    if (candidate.ringBefore < 0.0f || candidate.upperShare < 0.0f)
        return false;
    const bool barelyOver =
        candidate.peak < barelyOverRing * candidate.ringBefore && candidate.upperShare < leastUpperShareOfStroke;
    const bool underOwnHit = candidate.peak < CandidateGate::standsOutOfRing * candidate.ringBefore &&
                             candidate.upperShare < leastUpperShareOverRing;
    return barelyOver || underOwnHit;
}

/// A soft stroke soon after a louder one, a tom's 7 to 15 dB under the last, may peak under the loudest of the 40 ms
/// before it: the ring was louder then than where the stroke comes. Where the lane's last stroke would itself sound by
/// then, as the lane's strokes have gone on before (`StrokeEnvelope`), is where its ring has fallen to; a candidate
/// 3.5 dB over that, which adds from 400 Hz up much of what the lane's strokes add there, rises out of the ring; where
/// the ring and the lane's rings are noise, 3 dB over it is enough for a candidate that rises 6 dB in the lane's own
/// band (a soft take's own swell, judged after its attack, rises less there).
/// Another drum's kick bleeding in, or the ring's lowest modes swelling, adds low down. Only a stick's stroke, or one
/// in a lane whose strokes add much up high (a brushed snare's), is so told: a beater's lane carries the bleed of
/// sticks, which adds up high.
bool risesOverStrokeGoingOn(const CandidateGate::Evidence& candidate) noexcept
{
    const bool risesInNoise =
        CandidateGate::ringIsNoiseInNoisyLane(candidate) && candidate.ownBandRise >= ownBandRiseOfStroke;
    const float over = risesInNoise ? overStrokeGoingOnInNoise : overStrokeGoingOn;
    return (candidate.struckWithStick || candidate.laneUpperShare >= upperShareOfSnare) &&
           candidate.strokeGoesOnTo > 0.0f && candidate.peak >= over * candidate.strokeGoesOnTo &&
           candidate.upperShare >= upperShareUnderRing;
}

/// A soft stroke on a snare's wires may peak a little under them, as another drum's bleed there does, but where the ring
/// before it and the lane's rings are wires it rises 6 dB in the lane's own band and adds half their energy or more,
/// where the bleed and the wires' own swell do neither. Only in a snare's or a hi-hat's lane (half its strokes' energy
/// from 400 Hz up): a tom's rings may cross zero as often, and carry bleed that rises so in their bands. What stands
/// more than 2 dB under the wires' peaks is left to the tests for a stick's attack.
bool risesThroughWires(const CandidateGate::Evidence& candidate) noexcept
{
    return CandidateGate::ringIsNoiseInNoisyLane(candidate) &&
           candidate.laneUpperShare >= CandidateGate::upperShareOfWires &&
           candidate.ownBandRise >= ownBandRiseOfStroke && candidate.energyRise > energyRiseOfStroke &&
           barelyOverRing * candidate.peak >= candidate.ringBefore;
}

/// A stroke on a ring of noise may not raise the ring's peaks, but it raises its energy.
bool risesInEnergy(const CandidateGate::Evidence& candidate) noexcept
{
    return ringsAsNoise(candidate) && candidate.energyRise > energyRiseOfStroke;
}

/// A soft stroke brings from 2.5 kHz up at least half the share that the lane's strokes bring there: its brush's or
/// stick's attack and the wires it sets going. Another drum's bleed on the wires brings less.
constexpr float stickShareOfSoftStroke = 0.5f;

/// A soft brushed stroke on the wires of the last one comes to its loudest late, past the window its peak is read
/// from, so that peak may stand less than 5 dB out of the wires before it; but it rises 6 dB in the lane's own band and
/// 4 dB over what the last stroke's ring would have decayed to, where the wires alone only fade, and brings what the
/// lane's strokes bring from 2.5 kHz up. Only on wires, in a snare's or a hi-hat's lane (rings of noise, half its
/// strokes' energy from 400 Hz up): a kick's or a tom's ring carries other drums' bleed that rises so in its bands.
bool risesOutOfWires(const CandidateGate::Evidence& candidate) noexcept
{
    return CandidateGate::ringIsNoiseInNoisyLane(candidate) &&
           candidate.laneUpperShare >= CandidateGate::upperShareOfWires &&
           candidate.ownBandRise >= ownBandRiseOfStroke && candidate.riseOverRingDb >= riseOverRingOfStrokeDb &&
           candidate.stickShare >= stickShareOfSoftStroke;
}

/// Some takes go on sounding near their level and swell again, at the same time after every onset: a brushed snare's
/// sweep, its wires' rebound. What comes while the ring still holds most of the last stroke's level, less than
/// 3.5 dB louder than that stroke, where the lane's strokes are known to sound on that loud, is that take still
/// sounding.
bool swellsInsideStroke(const CandidateGate::Evidence& candidate, float lastLevel) noexcept
{
    return lastLevel > 0.0f && candidate.ringBefore >= heldShareOfStroke * lastLevel &&
           candidate.peak < louderThanStroke * lastLevel &&
           candidate.strokeGoesOnTo >= soundsOnShareOfStroke * lastLevel;
}

/// The hit's sharpness is judged at its peak, where a hit and a ripple of a tail differ most.
float sharpnessStrength(const CandidateGate::Evidence& candidate) noexcept
{
    return candidate.peakStrength >= 0.0f ? candidate.peakStrength : candidate.strength;
}

float logRatio(float strength, float level) noexcept
{
    return std::log(strength / (level * level));
}

} // namespace

void CandidateGate::Sharpness::add(float strength, float level) noexcept
{
    constexpr int plainMeanCount = 8;
    constexpr float adaptation = 0.15f;

    const float deviation = logRatio(strength, level) - mean;
    if (count < plainMeanCount)
        mean += deviation / static_cast<float>(++count);
    else
        mean += adaptation * deviation;
}

bool CandidateGate::Sharpness::isFarAbove(float strength, float level) const noexcept
{
    return count > 0 && logRatio(strength, level) < std::log(leastShare) + mean;
}

bool CandidateGate::Sharpness::isFarBelow(float strength, float level) const noexcept
{
    return count > 0 && logRatio(strength, level) > mean - std::log(leastShare);
}

bool CandidateGate::Sharpness::isLike(float strength, float level) const noexcept
{
    return count > 0 && strength > 0.0f && !isFarAbove(strength, level) && !isFarBelow(strength, level);
}

CandidateGate::Verdict CandidateGate::judgeBlock(std::span<const float> window, float strength,
                                                 std::int64_t position) const noexcept
{
    return judge({.peak = peakAbs(window), .strength = strength, .position = position});
}

CandidateGate::Verdict CandidateGate::judge(const Evidence& candidate) const noexcept
{
    if (isAnotherDrumFirst(candidate))
        return {.level = candidate.peak,
                .reason = BelowFloor,
                .anotherDrumFirst = true,
                .openedOnBleed = opensOnBleed(candidate.position)};
    if (candidate.peak < floorFor(candidate) + floorMargin || liesUnderPause(candidate))
        return {candidate.peak, BelowFloor};
    Verdict verdict = judgeOverFloor(candidate);
    verdict.clearOfRing = reachesDeeperFloor(candidate);
    return verdict;
}

bool CandidateGate::strikesRingAsLaneStroke(const Evidence& candidate) const noexcept
{
    const bool addsAsStroke =
        candidate.ownBandRise >= riseInOwnBand || candidate.upperShare >= leastUpperShareOfStroke;
    return candidate.playsToms && candidate.ringBefore >= 0.0f && candidate.riseOverRingDb > RelativeRise::unknown &&
           candidate.peak >= nearLaneLevel * laneLevel(candidate.position, candidate.peak) &&
           memory.ofStrength.isLike(sharpnessStrength(candidate), candidate.peak) && addsAsStroke &&
           candidate.peak >= swellOfRing * candidate.ringBefore;
}

CandidateGate::Verdict CandidateGate::judgeOverFloor(const Evidence& candidate) const noexcept
{
    constexpr float asLoudShare = 0.95f;

    const float peak = candidate.peak;
    const float scale = laneLevel(candidate.position, peak);
    if (!learning)
        return {peak, fixedLimitsTest(candidate, scale)};

    // The ring's wobble and another drum's bleed on it may rise as far over the ring's decay; a stick's attack does not
    // come with them, nor do they stand over where the lane's last stroke would itself sound by then.
    if (candidate.mustRiseAsStroke && !candidate.risesAsStroke && !strikesThroughRing(candidate) &&
        !risesOverStrokeGoingOn(candidate))
        return {peak, Retrigger};
    const float referenceLevel = levelInMemory(memory.reference, candidate.position);
    const float recentLevel = std::max(referenceLevel, levelInMemory(memory.last, candidate.position));
    const bool loud = candidate.second >= 0.0f && peak >= asLoudShare * recentLevel;
    const bool knowsRing = candidate.ringBefore >= 0.0f;
    const bool standsOut = knowsRing && peak >= standsOutOfRing * candidate.ringBefore;
    const bool weaker = !loud && !standsOut && peak < referenceLevel;
    // Another drum's bleed on the ring is far sharper or far duller than this drum's own strokes.
    const bool strokeInNoise = risesInEnergy(candidate) &&
                               !memory.ofStrength.isFarBelow(sharpnessStrength(candidate), peak) &&
                               !memory.ofStrength.isFarAbove(sharpnessStrength(candidate), peak);
    // The ring may be that of a softer stroke after the loudest of the recent past, or outlast that loudest one. A
    // soft stroke on it need not outdo the ring's loudest, but its stick's attack rises over the ring, or it rises
    // over where the ring has fallen to, or it strikes the drum anew near the lane's level.
    const bool underRing = !loud && !standsOut && peak < recentLevel;
    const bool strikesAsLaneStroke = !loud && strikesRingAsLaneStroke(candidate);
    if (knowsRing && underRing && peak <= candidate.ringBefore && !strokeInNoise && !candidate.risesAsStroke &&
        !strikesThroughRing(candidate) && !risesOverStrokeGoingOn(candidate) && !strikesAnew(candidate, scale) &&
        !risesThroughWires(candidate) && !strikesAsLaneStroke)
        return {peak, Retrigger};
    // A tone's ring swells as its modes beat; a swell that barely rises over the ring and is far sharper for its level
    // than the drum's own strokes is no stroke of it.
    if (knowsRing && underRing && !ringsAsNoise(candidate) && peak <= swellOfRing * candidate.ringBefore &&
        memory.ofStrength.isFarBelow(sharpnessStrength(candidate), peak))
        return {peak, Retrigger};
    // Another drum's bleed may stand out of the ring, but it adds nothing in this drum's own band.
    const bool onRing =
        knowsRing && !loud && peak < recentLevel && peak < standsWellOutOfRing * candidate.ringBefore;
    const bool risesInOwnBand = candidate.ownBandRise < 0.0f || candidate.ownBandRise >= riseInOwnBand;
    if (onRing && !strokeInNoise && !risesInOwnBand && !strikesAsLaneStroke)
        return {peak, Retrigger};
    // A ring that only fades, or carries another drum's bleed, does not rise over its own decay in this drum's bands.
    // Nor does it climb back, 3.5 dB out of itself, to the level of the stroke that set it ringing: the drum struck
    // again at the pitch it still rings at beats with that ring while its own pitch settles, and may rise little over
    // the ring's decay in the frames the rise is read from, yet it comes back as loud as the last stroke, adding from
    // 400 Hz up no more than the lane's strokes do.
    const float lastLevel = levelInMemory(memory.last, candidate.position);
    const bool climbsToLastStroke = knowsRing && lastLevel > 0.0f &&
                                    peak >= louderThanStroke * candidate.ringBefore && peak >= asLoudShare * lastLevel &&
                                    candidate.upperShare >= 0.0f && candidate.upperShare <= mostUpperShareOfStrokeAgain;
    const bool fadesAsRing = candidate.riseOverRingDb > RelativeRise::unknown &&
                             candidate.riseOverRingDb < riseOverRingOfStrokeDb && !climbsToLastStroke;
    if (onRing && !strokeInNoise && fadesAsRing && !strikesAsLaneStroke)
        return {peak, Retrigger};
    if (!strokeInNoise && !strikesAsLaneStroke && addsOnlyLow(candidate))
        return {peak, Retrigger};
    if (addsAsAnotherDrum(candidate, scale))
        return {peak, Retrigger};
    if (soundsOnFrom(candidate, lastLevel))
        return {peak, Retrigger};
    if (ringForetells(candidate))
        return {peak, Retrigger};

    const float minStrength = leastStrength * scale * scale;
    CandidateClass reason = ratioTest(candidate, weaker, loud, minStrength);
    if (reason == Retrigger && strikesClearOfRing(candidate, scale))
        reason = Accepted;

    // Strength grows with the square of the level, so a clean hit below the default threshold needs less of it.
    const float quietLevel = defaultThreshold * scale;
    if (reason != Accepted && candidate.risesOverHistory && peak < quietLevel) {
        const float share = peak / quietLevel;
        if (ratioTest(candidate, weaker, loud, share * share * minStrength) == Accepted)
            return {peak, Accepted, true};
    }
    return {peak, reason};
}

bool CandidateGate::ringsOfLaneAreNoise(const Evidence& candidate) noexcept
{
    return candidate.laneRingCrossings > crossingsOfNoisyRings;
}

bool CandidateGate::ringIsNoiseInNoisyLane(const Evidence& candidate) noexcept
{
    return ringsOfLaneAreNoise(candidate) && candidate.ringCrossingsPerSecond > crossingsOfNoisyRings;
}

bool CandidateGate::soundsOnFrom(const Evidence& candidate, float strokeLevel) const noexcept
{
    return candidate.ringBefore >= 0.0f && candidate.peak < standsOutOfRing * candidate.ringBefore &&
           swellsInsideStroke(candidate, strokeLevel);
}

bool CandidateGate::soundsOnFromRing(const Evidence& candidate, float takenLevel) const noexcept
{
    const bool standsOutInOwnBand = candidate.ownBandRise >= standsWellOutOfRing;
    return ringsOfLaneAreNoise(candidate) && !standsOutInOwnBand && soundsOnFrom(candidate, takenLevel);
}

void CandidateGate::hear(std::int64_t position, float peak, bool setsLevel) noexcept
{
    if (lane.secondsHeard(position) < otherDrumFirstSeconds)
        memory.openingPeak = std::max(memory.openingPeak, peak);
    lane.hear(position, setsLevel ? peak : 0.0f);
}

float CandidateGate::laneLevel(std::int64_t position, float peak) const noexcept
{
    return lane.at(position, peak);
}

float CandidateGate::floorAt(std::int64_t position, float peak) const noexcept
{
    return floorOf(floor, laneLevel(position, peak));
}

bool CandidateGate::reachesDeeperFloor(const Evidence& candidate) const noexcept
{
    const float standsOut = ringsOfLaneAreNoise(candidate) ? standsOutOfNoisyRing : standsOutOfRing;
    const bool outOfRing = candidate.ringBefore >= 0.0f &&
                           (candidate.peak >= standsOut * candidate.ringBefore || risesOutOfWires(candidate));
    const bool settled = lane.secondsHeard(candidate.position) >= settlingSeconds;
    return followsLane(floor) && outOfRing && settled;
}

bool CandidateGate::liesUnderPause(const Evidence& candidate) const noexcept
{
    return candidate.playsToms && followsLane(floor) && memory.loud &&
           !isWithin(strokesApartSeconds, memory.loud, candidate.position) &&
           candidate.peak < shareOfLaneBetweenStrokes * laneLevel(candidate.position, candidate.peak);
}

bool CandidateGate::isAnotherDrumFirst(const Evidence& candidate) const noexcept
{
    return followsLane(floor) && !memory.acceptedStroke && !candidate.addsAsLaneDrum && candidate.peak < ownDrumFrom &&
           (lane.secondsHeard(candidate.position) < otherDrumFirstSeconds || opensOnBleed(candidate.position));
}

bool CandidateGate::opensOnBleed(std::int64_t position) const noexcept
{
    return !memory.acceptedStroke && lane.secondsHeard(position) >= otherDrumFirstSeconds &&
           memory.openingPeak < bleedOnlyUnder;
}

float CandidateGate::floorFor(const Evidence& candidate) const noexcept
{
    return floorOf(floor, laneLevel(candidate.position, candidate.peak), reachesDeeperFloor(candidate));
}

void CandidateGate::learn(std::int64_t position, float level, float strength, float recent) noexcept
{
    constexpr float loudShare = 0.3f;
    constexpr float typicalShareOfMax = 0.25f;

    const Hit hit{level, position};
    memory.acceptedStroke = true;
    if (level > loudShare * laneLevel(position, level))
        memory.loud = hit;
    lane.keep(position, level);
    if (!learning)
        return;

    memory.last = hit;
    auto& reference = memory.reference;
    if (!reference || level >= reference->level ||
        static_cast<double>(position - reference->position) >= memorySeconds * rate)
        reference = hit;

    memory.maxLevel = std::max(memory.maxLevel, level);
    if (level <= 0.0f || level < typicalShareOfMax * memory.maxLevel)
        return;
    if (strength > 0.0f)
        memory.ofStrength.add(strength, level);
    if (recent > 0.0f)
        memory.ofRecent.add(recent, level);
}

bool CandidateGate::isWithin(double seconds, const std::optional<Hit>& hit, std::int64_t position) const noexcept
{
    return hit && position > hit->position && static_cast<double>(position - hit->position) < seconds * rate;
}

float CandidateGate::levelInMemory(const std::optional<Hit>& hit, std::int64_t position) const noexcept
{
    return isWithin(memorySeconds, hit, position) ? hit->level : 0.0f;
}

CandidateClass CandidateGate::fixedLimitsTest(const Evidence& candidate, float scale) const noexcept
{
    constexpr float quietLevel = 0.1f;
    constexpr float bleedStrengthFrom = 10000.0f;
    constexpr float bleedStrengthTo = 500000.0f;
    constexpr double earlyTailSeconds = 0.1;
    constexpr float minStrengthInEarlyTail = 100000.0f;
    constexpr float minStrengthInTail = 50000.0f;

    // The same strength stands for a hit 6 dB louder in a lane that is 6 dB louder.
    const float strength = candidate.strength / (scale * scale);
    if (candidate.peak < quietLevel * scale && strength > bleedStrengthFrom && strength < bleedStrengthTo)
        return QuietButStrong;
    if (strength < leastStrength)
        return TooWeak;
    if (!isWithin(memorySeconds, memory.loud, candidate.position))
        return Accepted;
    const bool early = isWithin(earlyTailSeconds, memory.loud, candidate.position);
    return strength < (early ? minStrengthInEarlyTail : minStrengthInTail) ? Retrigger : Accepted;
}

CandidateClass CandidateGate::ratioTest(const Evidence& candidate, bool weaker, bool loud,
                                        float minStrength) const noexcept
{
    constexpr float leastSecondShare = 0.01f;

    if ((loud ? candidate.second : candidate.strength) >= minStrength)
        return weaker && memory.ofStrength.isFarAbove(sharpnessStrength(candidate), candidate.peak) ? Retrigger
                                                                                                    : Accepted;

    // The strength is read after its peak and may have fallen already; the hops around it can vouch for the hit.
    const bool vouchedFor = !loud && candidate.risesOverRecent && candidate.recent >= minStrength &&
                            candidate.second >= std::max(minStrength, leastSecondShare * candidate.recent);
    // The drum struck again at the pitch it still rings at changes the spectrum little once its attack has passed:
    // the strength may have fallen to next to nothing two hops after its peak, and the stroke stand less than 6 dB out
    // of the ring. But it rises over what that ring would have decayed to, in the lane's bands, as a new stroke does,
    // or strikes another tom's ring as the lane's strokes do (`strikesRingAsLaneStroke`), and the strength of its peak
    // vouches for it. The largest of the recent strengths, which only a lane that runs the level tests keeps, is never
    // less than the peak's. Two tones of the ring that beat swell over its decay as
    // far, but slowly: no attack steps the energy up within a millisecond or two, and the strength of the swell's
    // peak, or of the hops after it, lies far under what the lane's strokes bring for the level.
    const bool swellsAsBeat =
        weaker && candidate.attackStepDb < attackStepOfStrokeDb &&
        memory.ofStrength.isFarAbove(std::max(candidate.peakStrength, candidate.second), candidate.peak);
    const bool struckAgainOnRing = !loud &&
                                   (candidate.riseOverRingDb >= riseOverRingOfStrokeDb ||
                                    strikesRingAsLaneStroke(candidate)) &&
                                   candidate.peakStrength >= minStrength && candidate.second >= minStrength &&
                                   !swellsAsBeat;
    if (!vouchedFor && !struckAgainOnRing)
        return TooWeak;
    return weaker && memory.ofRecent.isFarAbove(candidate.recent, candidate.peak) ? Retrigger : Accepted;
}

} // namespace bt6::dsp
