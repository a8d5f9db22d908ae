#pragma once

#include "dsp/detect/envelope/TriggerRule.h"
#include "dsp/detect/stream/AnalysisStream.h"
#include "dsp/detect/stream/BlockList.h"
#include "dsp/detect/stream/SampleHistory.h"

namespace bt6::dsp {

/// A hit of the envelope trigger. Times count input samples since the reset.
struct TriggerHit {
    std::int64_t onset = 0;
    std::int64_t triggerTime = 0;
    std::int64_t finishTime = 0; ///< when it was reported
    float level = 0.0f;          ///< the RMS with `useRms`, else the weighted peak
    float peak = 0.0f;
    float earlyPeak = 0.0f; ///< of the first half millisecond
    float weightedPeak = 0.0f;
    /// Where the hit's level and articulation are measured from. It lies at or before `onset`, which may stand where
    /// the stroke rose out of another drum's ring.
    std::int64_t measuredFrom = 0;

    bool operator==(const TriggerHit&) const = default;
};

/// A hit's level once enough of it has been heard, which may be blocks after its report.
struct LevelResult {
    std::int64_t onset = 0;
    float level = 0.0f;         ///< the RMS with `useRms`, else the peak
    std::int64_t heardTime = 0; ///< the last sample it was measured over

    bool operator==(const LevelResult&) const = default;
};

/// Finds drum hits from band envelopes at the full rate: the fast tracker, for playing live.
///
/// A hit is reported `measureLength` samples after it triggers. Its settled level and the window for aligning it
/// follow later. The results do not depend on how the input is cut into blocks.
///
/// One thread at a time. After `prepare` nothing allocates, unless a block is longer than announced.
class EnvelopeTrigger {
public:
    /// Valid until the next `process`. What does not fit into a block's lists is dropped.
    struct Result {
        std::span<const TriggerHit> hits;
        std::span<const LevelResult> levels;
        std::span<const HopRecord> hops;
        std::span<const CaptureRecord> captures;
    };

    /// Analysis samples that follow the onset in a capture.
    static constexpr int captureTail = 1024;

    void prepare(const EnvelopeTriggerSettings& newSettings, std::int64_t maxBlock);
    void reset() noexcept;

    /// These two keep the trigger's state.
    void setThreshold(float threshold) noexcept;
    void setRetriggerMs(float retriggerMs) noexcept;

    /// Before each block: where its first sample lies in the lane's stream.
    void advance(std::int64_t streamPosition) noexcept { stream.place(streamPosition); }

    Result process(std::span<const float> left, std::span<const float> right);

    const EnvelopeTriggerSettings& settings() const noexcept { return config; }

    /// The analysis signal of the last block.
    AnalysisStream::Block analysisBlock() const noexcept { return stream.lastBlock(); }

    /// Whether levels are RMS values instead of peaks.
    bool useRms = false;

private:
    /// The level of a hit so far.
    struct Measurement {
        std::int64_t onset = 0;
        std::int64_t end = 0;
        float peak = 0.0f;
        double sumOfSquares = 0.0;
        int count = 0;
        bool wantsRms = false;

        void add(float sample) noexcept;
        float rms() const noexcept;
    };

    struct OpenHit {
        Measurement level;
        std::int64_t triggerTime = 0;
        float earlyPeak = 0.0f;
        bool overOpening = false; ///< it rose over the opening hit during that hit's dead time or hold
    };

    struct CaptureRequest {
        std::int64_t lastIndex = 0;
        float level = 0.0f;
    };

    /// Where a walk back to the onset ends: at the end of a low stretch, at silence, or where it ran out of reach.
    struct Walk {
        std::int64_t onset = 0;
        bool reachedLow = false;
        bool reachedSilence = false;
    };

    void pushInput(float sample) noexcept;
    std::int64_t triggerOnset() const noexcept;
    void startHit(std::int64_t onset) noexcept;
    void startHitOverOpening() noexcept;
    std::int64_t onsetWithoutClick() const noexcept;
    Walk walkBackToOnset(std::int64_t from) const noexcept;
    std::int64_t onsetInBandRise(std::int64_t onset, std::int64_t triggerTime) const noexcept;
    void addToHit(float sample, std::int64_t time) noexcept;
    void finishHit() noexcept;
    void settleLevel(Measurement level) noexcept;
    void requestCapture(CaptureRequest request) noexcept;

    void pushAnalysis(float sample) noexcept;
    void capture(const CaptureRequest& request) noexcept;

    std::int64_t now() const noexcept { return input.newestIndex(); }

    EnvelopeTriggerSettings config;
    EnvelopeTriggerTiming timing;
    TriggerRule rule;
    AnalysisDownmix downmix;
    SampleHistory input;
    AnalysisStream stream;
    SampleHistory analysis;

    std::int64_t openingLength = 0; ///< the latest onset of a hit that the sound already there at a reset gives
    std::optional<std::int64_t> openingEnd; ///< when the first hit after the reset was reported, if it began there
    std::optional<OpenHit> openHit;
    std::array<std::optional<Measurement>, 7> settling;
    std::array<std::optional<CaptureRequest>, 4> requests;

    BlockList<TriggerHit> hits;
    BlockList<LevelResult> levels;
    BlockList<HopRecord> hops;
    CaptureList captures;
};

} // namespace bt6::dsp
