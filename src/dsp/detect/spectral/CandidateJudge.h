#pragma once

#include "dsp/detect/OnsetSearch.h"
#include "dsp/detect/RingedOnset.h"
#include "dsp/detect/spectral/CandidateGate.h"
#include "dsp/detect/spectral/OnsetTrackerSettings.h"
#include "dsp/detect/spectral/RingForecast.h"
#include "dsp/detect/spectral/SilenceTracker.h"
#include "dsp/detect/spectral/StrokeAttack.h"
#include "dsp/detect/spectral/StrokeBands.h"
#include "dsp/detect/spectral/StrokeEnvelope.h"

namespace bt6::dsp {

/// Analysis samples from the end of the hop that offers a candidate to the end of its window.
inline constexpr int candidateWait = 2 * hopLength;

/// A peak of the onset strength that waits for the rest of its window.
struct OnsetCandidate {
    std::int64_t due = 0; ///< the analysis index at which the window is complete
    float strength = 0.0f;
    float second = CandidateGate::notKept;
    float recent = CandidateGate::notKept;
    float peakStrength = CandidateGate::notKept;  ///< the strength of the hop that peaked, two hops before `strength`
    float riseOverRingDb = RelativeRise::unknown; ///< the largest of the three hops up to it (see `RelativeRise`)
    bool mustRiseAsStroke = false;                ///< only its far rise over a ring made it a candidate
    /// Only its rise over a ring, not a peak of the strength, made it a candidate (see `CandidateJudge::judge`)
    bool onRingOnly = false;
    bool normal = true;                           ///< it passed the lane's own ratio and dead time
    bool strict = true;                           ///< it passed the default ratio and the strict dead time
};

/// Examines a candidate's window: finds the onset, compares it with what came before, and asks the gate.
class CandidateJudge {
public:
    struct Ruling {
        CandidateGate::Verdict verdict;
        int onset = -1;               ///< in the window; -1 when none was searched
        std::int64_t onsetSample = 0; ///< `onset` counted in samples from the stream's start
        /// The onset lies before the level search's, where the ring of the lane's last stroke stopped foretelling the
        /// sound: what came before it was that ring.
        bool reachedUnderRing = false;
        int levelOnset = -1;  ///< where the level search placed the stroke, in the window
        SearchedOnset search; ///< the search that gave `onset`
        bool risesOverRecent = false;
        bool risesOverHistory = false;
        bool addsAsAnotherDrum = false; ///< what it adds is unlike the lane's strokes (`CandidateGate::addsUnlikeLane`)
        SilenceTracker::Start start = SilenceTracker::Start::InSound;
        bool forced = false; ///< the silence before it overruled the gate
        StrokeBands::Measure bands;
        float ringCrossingsPerSecond = CandidateGate::notKept; ///< of the ring before the onset, when known
        float ringBefore = CandidateGate::notKept; ///< the loudest of the 40 ms before the onset, when known
        /// The ring before the onset is wires, in a lane whose rings are (`CandidateGate::ringIsNoiseInNoisyLane`).
        bool onLaneWires = false;
        bool bleedAfterJump = false; ///< turned away by `isKnownDrumsBleed`
    };

    /// Which of the level tests to make.
    struct LevelTests {
        bool overRecent = false;
        bool overHistory = false;
    };

    /// A candidate's level: the window's peak from its onset on, as it stood before any clipping.
    static float peakAfterOnset(std::span<const float> window, int onset) noexcept;

    void prepare(const OnsetTrackerSettings& settings, int filterLead) noexcept;
    void reset() noexcept;
    /// `reset` where playback jumps while it goes on: the lane hears the new place as a play started there would, save
    /// that the softest stroke it accepted before tells another drum's bleed in its first two seconds there (see
    /// `isKnownDrumsBleed`).
    void jump() noexcept;
    /// See `CandidateGate::forgetLane`: what the lane's strokes are like goes with their level; what sounds stays.
    void forgetLane() noexcept;

    /// See `SilenceTracker::startAfter`.
    void startAfterSilence(std::int64_t samples, bool opensStream) noexcept
    {
        silence.startAfter(samples, opensStream);
    }

    /// Every analysis sample and every hop passes through these.
    void observe(float sample) noexcept { silence.push(sample); }
    /// `knownSilent`: the samples are known to be +0.
    void observe(std::span<const float> samples, bool knownSilent = false) noexcept
    {
        silence.push(samples, knownSilent);
    }
    void observeHop(float peak) noexcept;

    /// The window is the last `captureLength` samples of `reached`, which ends with the newest sample and may hold
    /// the ring before the window. The onset is searched from `searchStart` on (in the window), where the lane's last
    /// stroke has passed its attack, or from the start where there was none.
    ///
    /// A candidate heard only for its rise over a ring stands for a stroke begun by the end of the hop that rose. A
    /// stroke that begins after that hop, where another drum's faint bleed rose over a ring long faded just before it,
    /// is too weak a candidate: the peak of the strength that the stroke brings is the next one, which judges it by
    /// its own strength, and the lane learns the stroke's sharpness and bands from that one, not from the hops before.
    Ruling judge(const OnsetCandidate& candidate, std::span<const float> reached,
                 std::optional<std::int64_t> searchStart, LevelTests tests) noexcept;

    /// Tells the gate how loud a judged candidate was. An accepted one under whose floor all the lane's earlier
    /// candidates lie is the lane's first own stroke (see `startsLane`).
    void hear(const OnsetCandidate& candidate, const Ruling& ruling) noexcept;

    /// Teaches the gate an accepted hit.
    void learn(const OnsetCandidate& candidate, const Ruling& ruling) noexcept;

    /// Whether the lane's strokes bring a stick's attack (see `StrokeBands`).
    bool struckWithStick() const noexcept { return strokeBands.struckWithStick(); }

    void setThreshold(float threshold) noexcept { gate.floor = threshold; }

private:
    struct HopPeak {
        std::int64_t lastSample = 0;
        float peak = 0.0f;
    };

    /// Whether a hit at `level` is the first that the lane's own drum played. Before it, the lane heard only the other
    /// drums' bleed, which begins with its part and lies far under its strokes; the bands, the stroke envelope, the
    /// sharpness and the rings before them learned from that bleed are another drum's and are forgotten.
    bool startsLane(std::int64_t position, float level) const noexcept;
    /// Whether a candidate heard since a jump, in the lane's first two seconds of hearing at the new place and before
    /// it accepted a stroke there, is another drum's bleed: it lies under the floor that the softest stroke the lane
    /// has accepted would set, where a straight play's floor keeps it out however softly the lane plays, as a toms
    /// fill's bleed on a kick's microphone. A lane that starts afresh at the new place would take it for its first
    /// stroke and set its level by it. The soft strokes of a quiet passage that the lane has played lie over that
    /// floor, and the lane's own floor follows what it hears there, however far under the strokes before the jump.
    bool isKnownDrumsBleed(const CandidateGate::Evidence& evidence) const noexcept;
    /// Whether a candidate heard since a jump, before the lane accepted a loud stroke at the new place, is another
    /// drum's bleed as a straight play tells it (`CandidateGate::addsUnlikeLane`), however long the lane has heard
    /// there: it lies 10 dB or more under the loudest stroke the lane accepted and is unlike the strokes that came
    /// within 6 dB of it, or, in a lane whose loud strokes add half their energy from 400 Hz up (a snare's, a
    /// hi-hat's), adds there under half of what they add. The loud strokes are the lane's own drum, where its last
    /// ones may be another drum's bleed that it took for soft strokes of its own (a hi-hat's lane that played on
    /// through the ride's passage), and a soft stroke of the drum is spread much as its loud ones are. A seek into a
    /// kick's crescendo on a snare's microphone brings bleed louder than the floor of the lane's softest stroke, for
    /// longer than two seconds, which a lane that starts afresh there would take for its strokes; and until the lane
    /// hears its drum loud again, its level at the new place is that of softer strokes, a fill's, which other drums'
    /// bleed stands nearer to than it stands to the loud ones on a straight play.
    bool addsUnlikeLoudStrokes(const CandidateGate::Evidence& evidence,
                               const StrokeBands::Measure& bands) const noexcept;
    /// Keeps an accepted stroke among the lane's loud ones, where it lies within 6 dB of the loudest; one such ends the
    /// judging by them after a jump.
    void learnLoudStroke(const Ruling& ruling) noexcept;
    /// Whether a hit was taken only for what already sounded where the stream began, not for a stroke begun there.
    static bool startsInSound(const Ruling& ruling) noexcept
    {
        return ruling.forced && ruling.start == SilenceTracker::Start::AfterLeadingSilence;
    }

    /// Which of the level tests that are to be made a peak passes: it doubles the loudest of the lookback before its
    /// onset, `before`; the test against the lane's history asks for that lookback to lie in the stream.
    LevelTests levelRises(float peak, float before, std::int64_t onsetSample, LevelTests tests) const noexcept;

    /// The loudest the lane rang in the lookback before `onset` in `samples`, which end with the newest sample.
    float levelBefore(std::span<const float> samples, int onset) const noexcept;
    /// How noisy the ring before the onset is, and how much energy the onset adds to it.
    void describeRing(std::span<const float> window, int onset, CandidateGate::Evidence& evidence) const noexcept;

    /// Judges a candidate taken for the ring again where its rise began. The ruling then gives that verdict and the
    /// level tests that it rests on.
    void judgeFromRise(std::span<const float> reached, std::optional<std::int64_t> searchStart, LevelTests tests,
                       const CandidateGate::Evidence& atOnset, Ruling& ruling) noexcept;

    /// Where the stroke that the level search placed began, on the ring of the lane's last one.
    int onsetOnRing(std::span<const float> reached, int onset, int searchFrom, std::int64_t ringFrom) noexcept;

    CandidateGate gate;
    bool playsToms = false;            ///< `OnsetTrackerSettings::playsToms`
    LaneDrum drum = LaneDrum::Unknown; ///< `OnsetTrackerSettings::drum`
    RingedOnset ringedOnset;
    RingForecast ringForecast;
    StrokeBands strokeBands;
    StrokeAttack strokeAttack;
    StrokeEnvelope envelope;
    /// The softest stroke that the lane has accepted, kept across jumps; 0 before the first.
    float softestStroke = 0.0f;
    /// Since a jump, before the lane accepted a stroke at the new place (see `isKnownDrumsBleed`).
    bool judgesBleedByStrokesBefore = false;
    /// The strokes within 6 dB of the loudest that the lane accepted, kept across jumps (see `addsUnlikeLoudStrokes`).
    struct LoudStrokes {
        /// 6 dB: a stroke so near the loudest is one of the loud ones.
        static constexpr float loudShare = 0.5f;
        /// 12 dB: a stroke so much louder than the loudest before shows that those were no loud strokes of the drum.
        static constexpr float newLoudest = 4.0f;

        StrokeBands bands;
        float level = 0.0f;                           ///< the loudest
        float ringCrossings = CandidateGate::notKept; ///< `StrokeAttack::typicalRingCrossings` at the last jump

        /// Keeps the band filters.
        void forget() noexcept
        {
            bands.reset();
            level = 0.0f;
            ringCrossings = CandidateGate::notKept;
        }
    };
    LoudStrokes loudStrokes;
    /// Since a jump, before the lane accepted a loud stroke at the new place (see `addsUnlikeLoudStrokes`).
    bool judgesBleedByLoudStrokes = false;
    /// A candidate that the lane did not accept: its onset, its level, and the end of the window on which it was
    /// judged.
    struct Stroke {
        std::int64_t onsetSample = 0;
        float level = 0.0f;
        std::int64_t judgedUntil = 0;
    };
    /// The last stroke that the floor kept out since the lane's last accepted one.
    std::optional<Stroke> underFloor;
    /// The last candidate taken for the ring since the lane's last accepted stroke.
    std::optional<Stroke> takenForRing;
    SilenceTracker silence;
    std::array<HopPeak, 24> hopPeaks{};
    std::size_t hopsSeen = 0;
    bool relearns = false; ///< the hit being heard starts the lane; its `learn` forgets what was learned before
    float searchRate = 0.0f;
    int searchHead = onsetSearchHead; ///< analysis samples at the start of a window that the onset search leaves out
    int lookback = 0;
    int ringSpan = 0;
    int swellLead = 0;
    bool searchesOnset = false;
    bool checksSilence = false;
};

} // namespace bt6::dsp
