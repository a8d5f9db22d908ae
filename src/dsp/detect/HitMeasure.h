#pragma once

namespace bt6::detect {

/// Where a sample belongs in a hit's window.
struct HitMeasure {
    int offset = 0;        ///< input samples from the window's first sample to the sample's first
    float fraction = 0.0f; ///< to be added to the offset; -0.5..0.5
    float quality = 0.0f;  ///< 1 is a perfect match
    bool fallback = false; ///< there was no match: the sample's attack was laid on the hit's onset
    /// Of the waveforms near the onsets, 1 at best: what tells the hit's two polarities apart. `quality` may be a
    /// warping similarity, which goes by the samples' levels more than by their sign, or come from a lag half a cycle
    /// of the body away, where the other polarity lines up as well.
    float correlation = 0.0f;
};

using RefineResult = HitMeasure;

/// How a hit was compared with its reference. The numbers appear in traces.
enum class MatchMethod : int {
    None = 0,
    CrossCorrelation = 2,
    Warping = 3,
    NoReference = 4,
    NoMatch = 5,
    ShortCorrelation = 6
};

/// The workings of a measurement, for hit records and traces. Offsets are input samples into the window.
struct MeasureTrace {
    float qualityPercent = 0.0f;
    float negativePercent = 0.0f; ///< of the inverted reference
    int matchOffset = 0;
    int altOffset = 0; ///< of the inverted reference
    float fraction = 0.0f;
    bool rejected = false;
    bool latched = false;
    int fallbackRun = 0;
    int onsetOffset = 0; ///< 0 for a good match; the result is always onsetOffset - correction
    int correction = 0;
    int negCorrection = 0;
    int envelopeOnset = 0;
    int searchOnset = 0;
    int searchStart = 0;
    int rateClass = 1;
    bool polarityRejected = false;
    MatchMethod status = MatchMethod::None;
};

} // namespace bt6::detect
