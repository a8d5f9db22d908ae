#pragma once

#include "dsp/detect/DetectorSettings.h"
#include "dsp/detect/HitMeasure.h"
#include "dsp/detect/OnsetSearch.h"
#include "dsp/detect/RingedOnset.h"
#include "dsp/detect/TrackerRecords.h"
#include "dsp/detect/align/HitAligner.h"
#include "dsp/detect/align/OnsetMatcher.h"

namespace bt6::detect {

/// What the detector learned of one sample, in analysis samples.
struct ReferenceInfo {
    int attackIndex = 0;
    int length = 0;
    bool failed = false; ///< no attack was found: the sample is empty or silent
};

/// `Al6` is the trigger detector of one lane and one instrument: it puts the replacement in phase with the hit.
///
/// It learns the head of every sample (the references). For each hit it is then given the tracker's window and the
/// sample that will play, and says where that sample's first frame belongs, to a fraction of a sample.
///
/// One thread at a time. Measuring allocates nothing, also in a copy of a learned detector.
class Al6 {
public:
    /// Analysis samples kept of each reference.
    static constexpr int headLength = 6000;

    /// `lastOnsetPos` before any hit was accepted.
    static constexpr std::int64_t noOnset = -(std::int64_t{1} << 60);

    /// Discards all that was learned and makes room for this many references. Keeps `quickAlign`.
    void configure(const DetectorSettings& newSettings, int referenceCount);

    /// Learns a sample from its first frames, given as interleaved stereo at the input rate or the analysis rate.
    /// An index outside the references is ignored.
    ReferenceInfo learnReference(int index, std::span<const float> stereo, bool atAnalysisRate);

    /// Aligns a reference (or none, for an index out of range) in a window of analysis samples that ends at the input
    /// position `windowEnd`. After six failed matches in a row it goes by onsets alone, until `resetHitState`.
    /// `searched` is a search already run over these very samples, which is taken when it is the one this would run.
    /// `reach` is the window with what came before it, as the tracker keeps it, ending where the window ends (its sign
    /// may be the other: where a stroke starts does not depend on it). A hit placed by its onset on the last one's
    /// ring reads the ring from there where the window begins too soon before the onset to hold enough of it.
    /// `trackedOnset` is where the tracker placed the stroke in the window, -1 for none: a hit placed by its onset
    /// rather than by a lag that a match found is placed there, as the tracker, which reads the lane's past, reports
    /// it; the match itself is still judged from the onset searched here, unless that onset lies a cycle or more off
    /// the tracker's and is only a swell of what rang before it, or a later cycle of the stroke that the tracker's
    /// onset begins.
    HitMeasure measureHit(std::span<const float> window, int referenceIndex, std::int64_t windowEnd,
                          const dsp::SearchedOnset& searched = {}, std::span<const float> reach = {},
                          int trackedOnset = -1) noexcept;

    /// The same alignment without consequences, for trying another input such as the inverted one. `trackedOnset` as
    /// `measureHit` takes it.
    RefineResult refineOnset(std::span<const float> window, int referenceIndex, std::int64_t windowEnd,
                             int trackedOnset = -1) noexcept;

    /// Takes the last measurement as a hit, so that the next search starts no sooner than 20 ms after its onset.
    void acceptLastHit() noexcept;

    /// Forgets earlier hits and failed matches.
    void resetHitState() noexcept;

    /// Lays the sample's attack on the hit's onset without correlating, and trusts the result whatever its quality.
    void setQuickAlign(bool on) noexcept { analysis.quickMatch = on; }
    bool quickAlign() const noexcept { return analysis.quickMatch; }

    const DetectorSettings& settings() const noexcept { return config; }
    float analysisRate() const noexcept { return config.analysisRate(); }
    int decimationFactor() const noexcept { return config.decimationFactor(); }
    std::span<const ReferenceInfo> references() const noexcept { return referenceInfos; }

    /// Input samples from a reference's start to its attack; 0 for an index out of range.
    int attackOffset(int referenceIndex) const noexcept;

    bool fresh = false; ///< configured, and nothing learned or measured since
    bool fallbackLatched = false;
    int fallbackRun = 0;
    bool firstMatch = true;
    std::int64_t lastOnsetPos = noOnset;
    std::int64_t lastWindowEnd = 0;
    int lastOnsetIndex = 0;

    /// The record of the last measurement. Its envelope onset, which only this record shows, is worked out on the
    /// first read after a measurement, so that a hit's block does not pay for it. Allocates nothing.
    const MeasureTrace& lastMeasure() noexcept;
    /// Of the last measurement, without completing its record: what the hit records take.
    int lastOnsetOffset() const noexcept { return trace.onsetOffset; }
    int lastCorrection() const noexcept { return trace.correction; }

private:
    struct Search {
        std::span<const float> window; ///< as far as it is searched
        std::span<const float> hit;    ///< the part of the window that is matched
        std::int64_t end = 0;          ///< the window's, in input samples
        int start = 0;
        int onset = 0;
        int matched = 0;                ///< the onset that the match starts from
        bool negatesCorrelated = false; ///< the window is the last correlated one negated
    };

    /// The last alignment that correlated. The polarity probe gives the same window again negated: the onset search
    /// goes by magnitudes and the correlation of a negated hit is the negated correlation, so both are taken from
    /// this alignment, and only the warping, which compares signed samples, is done again.
    struct Correlated {
        bool held = false;
        int referenceIndex = 0;
        std::int64_t windowEnd = 0;
        std::int64_t lastOnsetPos = 0;
        int start = 0;
        int onset = 0;
        int matched = 0;
        std::size_t length = 0; ///< of the window, whose samples `correlatedWindow` holds
    };

    struct Traced {
        MeasureTrace trace;
        /// Whole input samples that the split of the alignment's fraction added to the traced offsets.
        int carriedSamples = 0;
        float correlation = 0.0f;
        bool byOnsets = false; ///< the match places the sample by the hit's onset rather than by a lag that it found
    };

    bool isReference(int index) const noexcept { return index >= 0 && index < std::ssize(referenceInfos); }
    Search searchOnset(std::span<const float> window, std::int64_t windowEnd, int referenceIndex,
                       const dsp::SearchedOnset& searched = {}) const noexcept;
    /// Whether matching the window, searched as it would be now, would repeat the last correlated alignment negated.
    bool negatesCorrelated(std::span<const float> window, std::int64_t windowEnd, int referenceIndex) const noexcept;
    /// Where the tracker placed the stroke later than the onset searched here, by more than the match's lags reach,
    /// and that onset is only a swell of what rang before it, as two drums' tones beat, the lags about it hold no
    /// attack of this stroke: the best of them lays the sample on a cycle of the ring, a cycle or more off. The match
    /// then starts from the tracker's onset, which reads the lane's past. A grace note's own attack stands well out
    /// of the ring before it, and its match starts from it. Where the tracker placed the stroke that far earlier, and
    /// the window sounds from there on in the tone of the onset searched here, that onset is a later cycle of the
    /// stroke, which swelled or grew over its first cycles on a ring: the match starts from the tracker's onset too.
    /// A tracker's onset on another drum's attack just before this stroke, as a hat's before a backbeat, rings in
    /// half-waves far shorter than this stroke's: the match starts from this stroke's own.
    void matchPastRing(Search& search, int trackedOnset) const noexcept;
    MatchResult matchReference(const Search& search, int referenceIndex) noexcept;
    /// Where the search of a span that begins at the input position `spanStart`, `length` long, may start.
    int firstSearchable(std::int64_t spanStart, int length) const noexcept;
    int strokeOnset(const Search& search, std::span<const float> reach = {}) noexcept;
    Traced traceAlignment(const Search& search, int referenceIndex) noexcept;
    Traced traceCorrelation(const Search& search, int referenceIndex) noexcept;
    bool countMatch(bool failed) noexcept;

    DetectorSettings config;
    OnsetMatcher analysis;
    HitAligner buffers;
    dsp::RingedOnset ringedOnset;
    std::vector<ReferenceInfo> referenceInfos;
    MeasureTrace trace;
    /// The part of the window that the last alignment matched, kept until the record's envelope onset is read.
    std::vector<float> tracedHit;
    Correlated correlated;
    std::vector<float> correlatedWindow;
    std::size_t tracedHitLength = 0;
    bool envelopeOnsetPending = false;
};

} // namespace bt6::detect
