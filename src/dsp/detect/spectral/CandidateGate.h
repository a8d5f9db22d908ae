#pragma once

#include "dsp/detect/LaneLevel.h"
#include "dsp/detect/TrackerRecords.h"
#include "dsp/detect/spectral/RelativeRise.h"

namespace bt6::dsp {

/// Accepts or rejects the candidates of the spectral tracker.
///
/// A true hit has about the same onset strength for its squared level as the drum's earlier hits, whereas a ripple on
/// a tail has much less. With `learning` the gate keeps that ratio; without, it goes by fixed limits. A soft tom stroke
/// on a loud ring may have as little, but it rises far over the ring's decay and brings far more than the ring's own
/// past foretells. The strength is read two hops after the peak, where the drum struck again at the pitch it still
/// rings at may have next to none left: a candidate that rises over the ring's decay as a new stroke does is vouched
/// for by the strength of its peak. Two tones of the ring that beat swell as far over its decay, but slowly: what steps
/// the energy up less than 3 dB at its attack and is far duller for its level than the lane's strokes is no such
/// stroke.
///
/// With `learning` and the level of the ring before a candidate, a candidate that rises 6 dB over that ring is judged
/// as a hit of its own, and one that soon follows a louder hit and does not rise above the ring at all is taken for
/// that hit's tail, or for another drum's bleed on it, unless the lane's strokes bring a stick's attack and it stands
/// 3.5 dB over what the lane's last stroke would itself sound by then (`StrokeEnvelope`), adding higher up much of what
/// the lane's strokes add there, or it stands within 12 dB of the lane's level and strikes a ring of tone anew, with
/// what the ring's own past does not foretell (`RingForecast`). A ring of noise, a cymbal's or a snare's, is the
/// exception: its peaks stand far above its energy and hide a stroke that the energy shows. A ring of tone swells as
/// its modes beat: what rises less than 1 dB over it and is far sharper for its level than the drum's own strokes is
/// such a swell. Another drum's bleed on the ring may rise a little over it, but it adds nothing in this drum's own
/// band; a kick's bleed, or the ring's lowest modes swelling, that hardly lifts the ring's peak adds only low down,
/// below where the lane's strokes add their share (`StrokeBands::upperShare`), and one that lifts it by less than 6 dB
/// adds less still up high. And what follows a stroke of the lane but does not rise over what that stroke's ring would
/// have decayed to, in the lane's own bands, is the ring fading, or another drum on it: no new onset, unless it climbs
/// back, 3.5 dB out of the ring before it, to the level of the lane's last stroke, adding from 400 Hz up no more than
/// the lane's strokes do. Nor is what barely rises over a ring of tone and brings next to nothing that the ring's own
/// past does not foretell. Some takes
/// hold near their level and swell again (a brushed snare's): what comes on a ring that still holds the last stroke's
/// level, hardly louder than it, where the lane's strokes are known to sound on (`StrokeEnvelope`), is that stroke
/// still sounding. A candidate that the tracker heard only for its far rise over a ring is a stroke only where it rises
/// as a stick's stroke does, or stands over where the lane's last stroke would itself sound by then. A stick's stroke
/// on a ring of noise, a snare's wires, may peak under that ring and still be a stroke: it rises far in the lane's own
/// band and over the ring's decay, and its attack steps the energy up within a millisecond or two; a softer one that
/// peaks within 2 dB under the wires rises 6 dB in the lane's own band and adds half their energy. Another drum's bleed
/// as loud as the lane's soft strokes adds its energy where that drum sounds: what lies 10 dB under the lane's level
/// and is unlike every one of the lane's last strokes in its bands is no stroke of it; so is what lies further from
/// them than they lie from each other and adds far less at 60 Hz than any of them, a snare's bleed on a kick's
/// microphone, which shares the kick's 150 Hz band; so, on a snare's, is what brings from 2.5 kHz up next to nothing of
/// the stick's attack and the wires that the lane's strokes bring there, a kick's bleed.
///
/// Levels are heard against the lane's own (`LaneLevel`), that of its loudest candidates; until the lane has accepted a
/// stroke, in its first second of hearing, and after it where all it heard in that second lay 36 dB under full scale, a
/// candidate spread over the bands as another drum's that stays under a quarter of full scale, as bleed does, is not
/// heard among them, nor played. The default threshold puts the floor
/// 18 dB under it, 19 dB for a candidate that stands 6 dB out of the ring before it, 5 dB where the lane's rings are
/// noise (another drum's bleed that the floor keeps out lies on the lane's ring of tone), or that rises out of a
/// snare's wires as a soft brushed stroke does however little its peak stands out, once the lane has been heard for 3 s
/// (till then its level may sit far under where it settles). In a toms lane's pauses, 2.5 s or more after its last loud
/// stroke, the floor lies 12 dB under its level: a tom's microphone in a groove hears the other drums' bleed between
/// its fills as loud as their soft strokes, which come among the loud ones. Every other fixed level and strength limit
/// below scales with the lane's level, so that a take recorded with headroom keeps the hits that it would have at full
/// scale.
class CandidateGate {
public:
    /// Stands for a strength that the tracker did not keep.
    static constexpr float notKept = -1.0f;
    /// 6 dB: a candidate that rises so far over the ring before it is a hit of its own.
    static constexpr float standsOutOfRing = 2.0f;
    /// The tones of drums lie below 2.5 kHz; a ring that crosses zero more often than they would is noise.
    static constexpr float crossingsOfNoise = 5000.0f;
    /// A lane whose rings cross zero more often than this, a snare's wires or a cymbal's, rings as noise; a tom's rings
    /// cross it a few hundred times a second.
    static constexpr float crossingsOfNoisyRings = 1500.0f;
    /// A stroke of the drum, however soft, spreads what it adds over the bands about as one of its last strokes did:
    /// a candidate less alike than this (see `StrokeBands::likeness`) adds where another drum sounds.
    static constexpr float leastLikeness = 0.4f;
    /// A snare's or a tom's bleed on a kick's microphone adds at 60 Hz, against 150 Hz, under half of what every one
    /// of the kick's strokes adds there (see `StrokeBands::lowestBandShort`).
    static constexpr float lowestBandShortOfHigherDrum = 0.7f;
    /// A snare's strokes add half or more of their energy from 400 Hz up, where its body and wires sound; a tom's,
    /// struck with a stick too, less.
    static constexpr float upperShareOfWires = 0.5f;
    /// A kick's bleed on a snare's microphone adds from 2.5 kHz up under this share of what the lane's
    /// strokes add there, where a stick's soft stroke brings its attack and sets the wires going (see
    /// `StrokeBands::stickShare`).
    static constexpr float leastStickShare = 0.15f;
    /// 10 dB: a candidate this far under the lane's level may be another drum's bleed as loud as the lane's soft
    /// strokes.
    static constexpr float bleedShareOfLane = 0.3162278f;

    struct Evidence {
        float peak = 0.0f;
        float strength = 0.0f;
        std::int64_t position = 0;
        float second = notKept; ///< the largest strength while the candidate was pending
        float recent = notKept; ///< the largest of the three strengths up to the candidate
        bool risesOverRecent = false;
        bool risesOverHistory = false;
        float ringBefore = notKept;   ///< the loudest the lane rang in the 40 ms before the onset, when known
        float peakStrength = notKept; ///< the strength of the peak itself, when known; else `strength` stands for it
        float ringCrest = notKept;    ///< the peak over the RMS of the 20 ms before the onset, when known
        float ringCrossingsPerSecond = notKept; ///< how often the 20 ms before the onset cross zero
        float energyRise = notKept;             ///< the RMS of the 20 ms from the onset over that of the 20 ms before
        float ownBandRise = notKept; ///< the same in the band where the lane's strokes rise, once that is known
        float riseOverRingDb = RelativeRise::unknown; ///< the spectrum's rise over the decay of the last stroke's ring
        bool risesAsStroke = false;   ///< rises in its bands as a stick's stroke does, not as a ring or a kick's bleed
        /// What it adds from 400 Hz up, as a share of what the lane's strokes add there (see `StrokeBands`), when known
        float upperShare = notKept;
        /// How alike what it adds is to the lane's last strokes, band by band (see `StrokeBands`), when known
        float likeness = notKept;
        /// The likeness under which it adds where another drum sounds if it also adds far less in the lowest band
        /// than the lane's strokes, from how alike they are to each other (see `StrokeBands`), when known
        float likenessOfStroke = notKept;
        /// How far it falls short of the lane's strokes in the lowest band (see `StrokeBands::lowestBandShort`)
        float lowestBandShort = notKept;
        /// What it adds from 2.5 kHz up, as a share of what the lane's strokes add there (see `StrokeBands`), when
        /// known
        float stickShare = notKept;
        /// It peaked too far under the onset strength's threshold to be heard but for its rise over the ring: a stroke
        /// only where it rises as a stick's does.
        bool mustRiseAsStroke = false;
        /// The step of the energy at its attack, in dB (see `StrokeAttack`), when known
        float attackStepDb = notKept;
        /// The zero crossings a second typical of the rings before the lane's strokes, when known
        float laneRingCrossings = notKept;
        float ringForetold = notKept; ///< the ring's RMS over that of its linear prediction's error, when known
        /// The prediction error about the onset over that of the ring before it (see `RingForecast`), when known
        float unforetold = notKept;
        /// The loudest that the lane's last stroke would itself sound from the onset to the window's end, when known
        float strokeGoesOnTo = notKept;
        bool struckWithStick = false; ///< the lane's strokes bring a stick's attack (see `StrokeBands`)
        /// The share of what the lane's strokes add that lies from 400 Hz up (see `StrokeBands`), when known
        float laneUpperShare = notKept;
        bool playsToms = false; ///< the lane is known to play toms (`OnsetTrackerSettings::playsToms`)
        /// What it adds is spread over the bands as a stroke of the lane's drum spreads it, or the drum is unknown
        /// (`addsAsDrum`)
        bool addsAsLaneDrum = true;
        /// The lane's strokes add their share low down, as a kick's or a tom's do (see `StrokeBands::addsLowDown`)
        bool laneAddsLowDown = false;
    };

    struct Verdict {
        float level = 0.0f;
        CandidateClass reason = CandidateClass::Accepted;
        bool retested = false; ///< accepted only by the test for quiet hits
        bool clearOfRing = false; ///< judged against the deeper floor of a stroke clear of the ring before it
        /// Another drum's, heard before the lane accepted a stroke of its own: it sets no level of the lane's.
        bool anotherDrumFirst = false;
        /// Another drum's, heard past the lane's first second where all that the lane heard in that second was bleed
        /// (see `opensOnBleed`): a play that reaches it from before hears it against the lane's own strokes.
        bool openedOnBleed = false;

        bool accepted() const noexcept { return reason == CandidateClass::Accepted; }
    };

    /// Judges by the peak of the whole window.
    Verdict judgeBlock(std::span<const float> window, float strength, std::int64_t position) const noexcept;
    Verdict judge(const Evidence& candidate) const noexcept;

    /// Whether the lane's rings are noise, as a snare's wires are: the typical ring before its strokes crosses zero
    /// more than 1500 times a second, where a tom's crosses it a few hundred times.
    static bool ringsOfLaneAreNoise(const Evidence& candidate) noexcept;
    /// Whether the ring before the candidate is noise by the same measure, in a lane whose rings are. A lane that has
    /// heard one stroke knows only the noise before it.
    static bool ringIsNoiseInNoisyLane(const Evidence& candidate) noexcept;
    /// Whether what the candidate adds is unlike what every one of the lane's last strokes added (`leastLikeness`), or
    /// lies further from them than they lie from each other while adding far less in the lowest band
    /// (`lowestBandShortOfHigherDrum`), or adds that far less while it is not spread as the lane's drum's strokes are
    /// and the lane's strokes, low down as a kick's or a tom's, are too few or too unlike each other to say how far
    /// from them its own lie (a lane that has heard only the strokes of a short loop, or the ring it began to hear in
    /// among them), or, in a snare's or a hi-hat's lane (rings of noise, half its strokes' energy from 400 Hz up), adds
    /// from 2.5 kHz up far less than its strokes do (`leastStickShare`). A tom lane whose
    /// microphone hears the hi-hat or the snare's wires may measure as such a lane, but its soft strokes bring next to
    /// nothing of a stick's attack up there: a lane known to play toms is spared that last test.
    static bool addsUnlikeLane(const Evidence& candidate) noexcept
    {
        return candidate.likeness >= 0.0f &&
               (candidate.likeness < leastLikeness ||
                ((candidate.likeness < candidate.likenessOfStroke ||
                  (candidate.likenessOfStroke < 0.0f && candidate.laneAddsLowDown && !candidate.addsAsLaneDrum)) &&
                 candidate.lowestBandShort > lowestBandShortOfHigherDrum) ||
                (candidate.stickShare >= 0.0f && candidate.stickShare < leastStickShare &&
                 ringsOfLaneAreNoise(candidate) && candidate.laneUpperShare >= upperShareOfWires &&
                 !candidate.playsToms));
    }

    /// Whether a candidate is a stroke of `strokeLevel`, whose onset came before it, still sounding (see the class
    /// comment): the ring before it holds near that level, it is hardly louder, and the lane's strokes sound on so long.
    bool soundsOnFrom(const Evidence& candidate, float strokeLevel) const noexcept;
    /// Whether a candidate is what one that the gate took for the lane's ring, of `takenLevel`, goes on sounding: a
    /// brushed stroke's own swell, where that stroke was heard only after its attack and taken for the last one's
    /// ring. Only in a lane whose rings are noise, as a snare's wires are (a tom's ripples come and go on a ring of
    /// tone, and a stroke may follow them), and not where it rises 12 dB in the lane's own band, as a new stroke does.
    bool soundsOnFromRing(const Evidence& candidate, float takenLevel) const noexcept;

    /// To be called for every candidate judged, before `learn`. Without `setsLevel` (another drum's bleed heard
    /// first) it starts the lane's hearing but sets none of its level.
    void hear(std::int64_t position, float peak, bool setsLevel = true) noexcept;
    /// Whether the lane, which has accepted no stroke, heard in its first second nothing that reaches 36 dB under full
    /// scale, where a take of any drum, near full scale, brings its softest strokes: it opened on another drum's
    /// bleed, and what is spread as another drum's stays bleed until the lane accepts a stroke.
    bool opensOnBleed(std::int64_t position) const noexcept;
    /// To be called for every hit that the tracker accepts, with the strength of its peak where known.
    void learn(std::int64_t position, float level, float strength, float recent) noexcept;
    /// Forgets how sharp the lane's hits were for their level, as when the hits learned were another drum's.
    void forgetSharpness() noexcept
    {
        memory.ofStrength = {};
        memory.ofRecent = {};
    }
    void forget() noexcept
    {
        memory = {};
        lane.reset();
    }
    /// Forgets the lane's level and what it learned of its strokes, as where playback comes back to where it began: the
    /// strokes of the last second, which may still ring there, stay.
    void forgetLane() noexcept
    {
        memory = {.loud = memory.loud, .reference = memory.reference, .last = memory.last};
        lane.reset();
    }

    /// See `LaneLevel::secondsHeard`.
    double secondsHeard(std::int64_t position) const noexcept { return lane.secondsHeard(position); }

    /// How loud the lane's strokes are at a position, `peak` among them.
    float laneLevel(std::int64_t position, float peak = 0.0f) const noexcept;
    /// The floor that a candidate at a position must reach.
    float floorAt(std::int64_t position, float peak = 0.0f) const noexcept;

    /// Positions count samples at `rate`.
    void prepare(float sampleRate) noexcept
    {
        rate = sampleRate;
        lane.prepare(sampleRate);
    }

    float floor = defaultThreshold;
    float rate = 0.0f; ///< set by `prepare`
    bool learning = false;

private:
    struct Hit {
        float level = 0.0f;
        std::int64_t position = 0;
    };

    /// The running mean of ln(strength / level^2).
    class Sharpness {
    public:
        void add(float strength, float level) noexcept;
        bool isFarAbove(float strength, float level) const noexcept;
        /// The strength is far more than is typical for the level: a sharper drum's.
        bool isFarBelow(float strength, float level) const noexcept;
        /// Neither: as sharp for the level as the lane's strokes are. False while none has been learned.
        bool isLike(float strength, float level) const noexcept;

    private:
        float mean = 0.0f;
        int count = 0;
    };

    struct Memory {
        std::optional<Hit> loud;
        std::optional<Hit> reference; ///< the loudest hit of the recent past
        std::optional<Hit> last;
        float maxLevel = 0.0f;
        bool acceptedStroke = false;
        float openingPeak = 0.0f; ///< the loudest candidate of the lane's first second of hearing
        Sharpness ofStrength;
        Sharpness ofRecent;
    };

    /// A lane of toms plays several drums: a stroke on another tom's ring, or on the ring of several, adds where that
    /// tom sounds, not where the ring does, and the ring's tones beat, so the ring's bands may hardly rise, or rise low
    /// down alone, and the strength may have fallen to next to nothing two hops after the peak. But the peak is as
    /// sharp for its level as the lane's strokes are, where the ring's own swells and beats are far duller; it rises
    /// 1 dB over the ring's peak; it adds as a stroke does, 1 dB in the lane's own band or from 400 Hz up much of what
    /// the lane's strokes add there, where the tom struck sounds; and it stands within 12 dB of the lane's level, where
    /// another drum's sharp bleed lies deeper. Only once the ring's decay is known.
    bool strikesRingAsLaneStroke(const Evidence& candidate) const noexcept;
    /// The floor that a candidate must reach: under a floor that follows the lane, one that stands 6 dB out of the
    /// ring before it must reach less, once the lane has been heard for a while (`reachesDeeperFloor`).
    float floorFor(const Evidence& candidate) const noexcept;
    bool reachesDeeperFloor(const Evidence& candidate) const noexcept;
    /// Whether a candidate lies 12 dB or more under a toms lane's level while it has played no loud stroke for 2.5 s,
    /// under a floor that follows the lane: what a lane hears so far under its level in its pauses is another drum's
    /// bleed; its own soft strokes come among its loud ones.
    bool liesUnderPause(const Evidence& candidate) const noexcept;
    /// Whether a candidate is another drum's by its spread over the bands, under a floor that follows the lane, while
    /// the lane has accepted no stroke: until then the lane's level is set by what it hears, and that bleed would set
    /// it. Only under a quarter of full scale, and in the lane's first second of hearing or where all it heard in that
    /// second was bleed (`opensOnBleed`): a lane that hears nothing else at a take's level is played that drum, and a
    /// take of another drum put on the lane is played from its first stroke.
    bool isAnotherDrumFirst(const Evidence& candidate) const noexcept;
    /// The tests after the floor.
    Verdict judgeOverFloor(const Evidence& candidate) const noexcept;
    bool isWithin(double seconds, const std::optional<Hit>& hit, std::int64_t position) const noexcept;
    float levelInMemory(const std::optional<Hit>& hit, std::int64_t position) const noexcept;
    /// `scale` is the lane's level as a share of full scale, at which the fixed limits were set.
    CandidateClass fixedLimitsTest(const Evidence& candidate, float scale) const noexcept;
    CandidateClass ratioTest(const Evidence& candidate, bool weaker, bool loud, float minStrength) const noexcept;

    Memory memory;
    LaneLevel lane;
};

} // namespace bt6::dsp
