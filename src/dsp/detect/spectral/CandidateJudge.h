#pragma once

#include "dsp/detect/OnsetSearch.h"
#include "dsp/detect/RingPredictor.h"
#include "dsp/detect/spectral/CandidateGate.h"
#include "dsp/detect/spectral/OnsetTrackerSettings.h"
#include "dsp/detect/spectral/SilenceTracker.h"
#include "dsp/detect/spectral/StrokeBands.h"
#include "dsp/detect/spectral/StrokeEnvelope.h"

namespace bt6::dsp {

/// A peak of the onset strength that waits for the rest of its window.
struct OnsetCandidate {
    std::int64_t due = 0; ///< the analysis index at which the window is complete
    float strength = 0.0f;
    float second = CandidateGate::notKept;
    float recent = CandidateGate::notKept;
    float peakStrength = CandidateGate::notKept;  ///< the strength of the hop that peaked, two hops before `strength`
    float riseOverRingDb = RelativeRise::unknown; ///< the largest of the three hops up to it (see `RelativeRise`)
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
        SearchedOnset search; ///< the search that gave `onset`
        bool risesOverRecent = false;
        bool risesOverHistory = false;
        SilenceTracker::Start start = SilenceTracker::Start::InSound;
        bool forced = false; ///< the silence before it overruled the gate
        StrokeBands::Measure bands;
    };

    /// Which of the level tests to make.
    struct LevelTests {
        bool overRecent = false;
        bool overHistory = false;
    };

    void prepare(const OnsetTrackerSettings& settings, int filterLead) noexcept;
    void reset() noexcept;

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
    Ruling judge(const OnsetCandidate& candidate, std::span<const float> reached,
                 std::optional<std::int64_t> searchStart, LevelTests tests) noexcept;

    /// Tells the gate how loud a judged candidate was. An accepted one under whose floor all the lane's earlier
    /// candidates lie is the lane's first own stroke (see `startsLane`).
    void hear(const OnsetCandidate& candidate, const Ruling& ruling) noexcept;

    /// Teaches the gate an accepted hit.
    void learn(const OnsetCandidate& candidate, const Ruling& ruling) noexcept;

    void setThreshold(float threshold) noexcept { gate.floor = threshold; }

private:
    struct HopPeak {
        std::int64_t lastSample = 0;
        float peak = 0.0f;
    };

    /// Whether a hit at `level` is the first that the lane's own drum played. Before it, the lane heard only the other
    /// drums' bleed, which begins with its part and lies far under its strokes; the bands learned from that bleed are
    /// another drum's and are forgotten.
    bool startsLane(std::int64_t position, float level) const noexcept;

    /// The loudest the lane rang in the lookback before `onset` in `samples`, which end with the newest sample.
    float levelBefore(std::span<const float> samples, int onset) const noexcept;
    /// How noisy the ring before the onset is, and how much energy the onset adds to it.
    void describeRing(std::span<const float> window, int onset, CandidateGate::Evidence& evidence) const noexcept;

    /// How well the ring before the onset foretells itself, and how far the sound about the onset departs from what
    /// it foretells: the RMS of the ring's prediction error over its loudest 2 ms, from 8 ms before the onset to 10 ms
    /// after it, over that of the ring's last 5 ms. The ring is fitted over the 20 ms that end 8 ms before the onset,
    /// which may lie a little after the stroke's first rise. Left unknown where too little lies before the onset, or
    /// the ring is silent.
    void foretellRing(std::span<const float> reached, int onset, CandidateGate::Evidence& evidence) noexcept;

    /// The gate's verdict on a candidate taken for the ring, judged again where its rise began.
    CandidateGate::Verdict judgeFromRise(std::span<const float> reached, const Ruling& ruling,
                                         std::optional<std::int64_t> searchStart,
                                         const CandidateGate::Evidence& atOnset) noexcept;

    /// Where the stroke that the level search placed began, on the ring of the lane's last one.
    int onsetOnRing(std::span<const float> reached, int onset, int searchFrom, std::int64_t ringFrom) noexcept;

    CandidateGate gate;
    RingedOnset ringedOnset;
    RingPredictor ringPredictor;
    /// From the ring's last 5 ms to 10 ms after the onset, at up to 50 kHz.
    std::array<float, 2048> predictionError{};
    StrokeBands strokeBands;
    StrokeEnvelope envelope;
    /// A stroke that the floor kept out since the lane's last accepted one: its onset, its level, and the end of the
    /// window on which it was judged.
    struct Stroke {
        std::int64_t onsetSample = 0;
        float level = 0.0f;
        std::int64_t judgedUntil = 0;
    };
    std::optional<Stroke> underFloor;
    SilenceTracker silence;
    std::array<HopPeak, 24> hopPeaks{};
    std::size_t hopsSeen = 0;
    bool relearns = false; ///< the hit being heard starts the lane; its `learn` forgets the bands learned before
    float searchRate = 0.0f;
    int lookback = 0;
    int ringSpan = 0;
    int ringFitSpan = 0;
    int ringFitLead = 0; ///< how far before the onset the fitted ring ends
    int ringErrorSpan = 0;
    int strokeErrorSpan = 0;
    int strokeErrorStep = 0;
    int strokeErrorReach = 0; ///< how far after the onset the stroke's error is looked for
    int swellLead = 0;
    bool searchesOnset = false;
    bool checksSilence = false;
};

} // namespace bt6::dsp
