#pragma once

#include "dsp/detect/TrackerRecords.h"

namespace bt6::dsp {

/// How the envelope trigger listens to one kind of drum.
struct EnvelopeTriggerPreset {
    float highPassHz, lowPassHz;   ///< the band that carries the drum's level
    float highPass2Hz, lowPass2Hz; ///< the band of the beater's click; 0 for none
    float floorDb;                 ///< how far a hit rises over the slow envelope
    float riseRatio;               ///< how far it rises over the envelope of just before
    float excludeMs, lookbackMs;   ///< "just before": how long ago it ends, and its length
    float retriggerMs;
    float holdMs;
    float decayMs;
    float peakFraction;
    float secondDecayMs;
    float peakWeight, earlyWeight; ///< the shares of the peak and the early peak in a hit's level

    constexpr bool hasClickBand() const noexcept { return highPass2Hz > 0.0f && lowPass2Hz > 0.0f; }
};

/// The six lanes in their order, then any other drum.
inline constexpr std::array<EnvelopeTriggerPreset, 7> kEnvelopeTriggerPresets{{
    {35, 240, 1000, 6000, 9, 2, 1, 8, 25, 10, 60, 0, 1, 1, 0},
    {120, 9000, 0, 0, 9, 1.25f, 0.5f, 3, 2.5f, 2, 30, 0.4f, 150, 1, 0},
    {1500, 14000, 0, 0, 9, 1.25f, 0.5f, 1.5f, 2, 2, 30, 0.15f, 200, 0.9702f, 0.3598f},
    {50, 500, 1000, 6000, 9, 2, 1, 8, 25, 10, 60, 0, 1, 1, 0},
    {1500, 14000, 0, 0, 9, 1.25f, 0.5f, 4, 2, 3, 60, 0.4f, 400, 0.9702f, 0.3598f},
    {1500, 14000, 0, 0, 9, 1.25f, 0.5f, 4, 2, 3, 60, 0.4f, 400, 0.9702f, 0.3598f},
    {30, 12000, 0, 0, 9, 1.25f, 0.5f, 3, 2.5f, 4, 30, 0.2f, 120, 1, 0},
}};

/// How the slow envelope, the floor over which a hit must rise, follows the signal.
enum class FloorRelease : int { Even, FallsFast };

/// A negative override takes the value of the drum's preset; so does 0 for the times that must be positive.
struct EnvelopeTriggerSettings {
    static constexpr int otherDrum = 6;

    float sampleRate = 44100.0f;
    int measureLength = 88;   ///< samples between a trigger and its report; 0 switches triggering off
    int drumType = otherDrum; ///< a lane; anything else counts as `otherDrum`
    float threshold = defaultThreshold;
    float retriggerMs = -1.0f; ///< can only lengthen the preset's
    FloorRelease releaseMode = FloorRelease::Even;
    float gainDb = -1.0f;
    float decayMs = -1.0f;
    float peakFraction = -1.0f;
    float secondDecayMs = -1.0f;
    float holdMs = -1.0f;
    float lookbackMs = -1.0f;
    bool longWindow = false;          ///< look further back for the onset, in steps that follow the rate
    bool downsample = false;          ///< decimate the captures and statistics above 50 hz
    bool armWithoutThreshold = false; ///< a click below the threshold may announce a hit

    /// The drum's preset with the overrides applied.
    EnvelopeTriggerPreset preset() const noexcept;

    bool operator==(const EnvelopeTriggerSettings&) const = default;
};

/// The settings' times as numbers of input samples.
struct EnvelopeTriggerTiming {
    EnvelopeTriggerTiming() = default;
    explicit EnvelopeTriggerTiming(const EnvelopeTriggerSettings& settings) noexcept;

    /// The furthest that an onset can lie before its trigger.
    int onsetReach() const noexcept;

    int measureLength = 0;
    int exclude = 0;
    int lookback = 0;
    int retrigger = 0;
    int hold = 0;
    int floorStill = 0; ///< how long the floors stand still once a hit is reported
    int earlyWindow = 0;
    int armValid = 0; ///< how long a click announces a hit
    int refWindow = 0;
    int backOff = 0;
    int rmsWindow = 0;
    int walkBackLimit = 0;
    int walkStep = 0;
};

} // namespace bt6::dsp
