#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

// What both trackers hand to the engine and the track map.

namespace bt6::dsp {

/// Analysis samples in a hop.
inline constexpr int hopLength = 256;

/// Analysis samples in the window on which a hit is judged and aligned.
inline constexpr int captureLength = 2304;

/// The detection threshold of a lane that nobody has adjusted. It is stored as -14.5 dB, but it stands for a floor
/// that follows the lane's own level (see `CandidateGate`); any other threshold is the user's absolute level.
inline constexpr float defaultThreshold = 0.187928f;

/// Whether a threshold leaves the floor to the lane's own level.
constexpr bool followsLane(float threshold) noexcept
{
    return threshold == defaultThreshold;
}

/// The floor that follows a lane lies 18 dB under its loudest strokes, and never under -60 dB.
inline constexpr float laneFloorShare = 0.125893f;
inline constexpr float noiseFloor = 0.001f;

/// 19 dB: how far under the lane's level the floor that follows it reaches for a stroke that stands clear of the ring
/// before it, once the lane has settled. Another drum's bleed that the 18 dB keep out comes on a ring of the lane,
/// hardly over it; a soft stroke after a pause need not.
inline constexpr float laneFloorShareClearOfRing = 0.1122018f;

/// The level that a hit must reach under a threshold, in a lane whose loudest strokes reach `laneLevel`; deeper for a
/// stroke that the tracker judged clear of the ring before it.
constexpr float floorOf(float threshold, float laneLevel, bool clearOfRing = false) noexcept
{
    const float share = clearOfRing ? laneFloorShareClearOfRing : laneFloorShare;
    return followsLane(threshold) ? std::max(noiseFloor, share * laneLevel) : threshold;
}

/// Why a candidate was not accepted. The numbers appear in traces.
enum class CandidateClass : std::uint8_t {
    Accepted,
    BelowFloor,
    QuietButStrong, ///< a sharp but soft event: most likely another drum
    TooWeak,
    Retrigger, ///< bleed, or the tail of a louder hit

    // Given by the engine while a model decides.
    IgnoredWhileWindowed,
    BelowKitThreshold,
    BelowKitDetail,
    BelowModelFloor,
    BelowModelConfidence,
    TooSoon,

    Queued ///< would have been accepted but for the dead time
};
inline constexpr int candidateClassCount = static_cast<int>(CandidateClass::Queued) + 1;

/// One hop of the analysis signal, for the editor's detection views.
struct HopRecord {
    static constexpr int sliceCount = 16;

    enum Flags : std::uint8_t { LevelTestsArmed = 1, RisesOverRecent = 2, RisesOverHistory = 4, AddsAsAnotherDrum = 8 };

    std::int64_t index = 0;    ///< hops since the reset, from 0
    std::int64_t position = 0; ///< input samples from the tracker's start to the end of the hop
    float strength = 0.0f;     ///< this and the peak picker's two values stay 0 in the envelope trigger
    float smoothed = 0.0f;
    float threshold = 0.0f;
    bool isPeak = false;
    bool becameCandidate = false;
    bool startsAfterSilence = false;
    std::uint8_t flags = 0;
    float peak = 0.0f;
    std::array<float, sliceCount> slicePeaks{};
    float rms = 0.0f;

    /// Fills in the three level fields.
    /// `knownSilent`: the hop is known to be +0.
    void measureLevels(std::span<const float> hop, bool knownSilent = false) noexcept;

    bool operator==(const HopRecord&) const = default;
};

/// An onset search already run over a window as it stands. `dsp::findOnsetPeak` goes by its arguments alone, so a
/// later search of the same samples with the same arguments takes this onset rather than searching again. Where the
/// tracker found the stroke under the ring of the lane's last one, before the level search's onset, it is that onset.
struct SearchedOnset {
    std::size_t length = 0; ///< samples searched; 0 when none were
    int start = 0;
    bool scaled = false;
    float rate = 0.0f;
    int onset = -1;
    bool underRing = false; ///< `onset` was read under the last stroke's ring, before the level search's own
    /// `onset` is a kit model's stroke, found about the model's time: an onset that the level search of the whole window
    /// finds before it belongs to another sound, another drum's attack or the ring of a louder stroke, and one that it
    /// finds after `latestOfModel` belongs to a later stroke
    bool byModelTime = false;
    int latestOfModel = -1; ///< with `byModelTime`: the last sample that the model's time for the stroke may err to
    /// and `onset` is the model's time itself: the stroke hardly rises out of the ring it was struck on, so that
    /// neither the level nor a match of a sample reads where it begins
    bool hiddenByRing = false;

    /// Whether a search of `samples` from `start` would be this one; `samples` must be the very samples searched.
    bool repeats(std::span<const float> samples, int searchStart, bool searchScaled, float searchRate) const noexcept
    {
        return covers(samples, searchScaled, searchRate) && searchStart == start;
    }

    /// The same onset in the samples negated, which no search repeats: the level search goes by the sign of each
    /// half-wave, so it would not find the same to the bit.
    SearchedOnset negated() const noexcept
    {
        SearchedOnset other = *this;
        other.start = -1;
        return other;
    }

    /// Whether its onset was read under a ring in `samples` by the same measure, from whatever start: an onset that
    /// no search of the samples alone finds.
    bool ringOnsetIn(std::span<const float> samples, bool searchScaled, float searchRate) const noexcept
    {
        return underRing && covers(samples, searchScaled, searchRate);
    }

    /// Whether its onset was found about a kit model's time in `samples` by the same measure: no earlier onset that
    /// the level search of the samples alone finds is the stroke's.
    bool modelOnsetIn(std::span<const float> samples, bool searchScaled, float searchRate) const noexcept
    {
        return byModelTime && covers(samples, searchScaled, searchRate);
    }

    /// Whether `found`, an onset that a level search of `samples` found, is not the kit model's stroke that this one
    /// found about the model's time: it lies before that, or later than the model errs.
    bool modelOnsetOvertakes(std::span<const float> samples, bool searchScaled, float searchRate,
                             int found) const noexcept
    {
        return modelOnsetIn(samples, searchScaled, searchRate) && (found < onset || found > latestOfModel);
    }

    /// Whether its onset is a kit model's time for a stroke that a ring in `samples` hides, by the same measure.
    bool ringHidesOnsetIn(std::span<const float> samples, bool searchScaled, float searchRate) const noexcept
    {
        return hiddenByRing && modelOnsetIn(samples, searchScaled, searchRate);
    }

private:
    bool covers(std::span<const float> samples, bool searchScaled, float searchRate) const noexcept
    {
        return length > 0 && samples.size() == length && searchScaled == scaled && searchRate == rate;
    }
};

/// One judged candidate with the audio around it.
struct CaptureRecord {
    std::int64_t position = 0; ///< input samples from the tracker's start to the end of the window
    float level = 0.0f;
    float strength = 0.0f;
    bool accepted = false;
    CandidateClass reason = CandidateClass::Accepted;
    std::span<const float> window; ///< `captureLength` analysis samples, valid until the tracker's next block
    /// `window` with the lane's past before it, as far as a stroke may reach back: one span that ends where `window`
    /// ends, as long valid; empty where the tracker keeps no more than the window.
    std::span<const float> reach;
    int onsetIndex = -1;       ///< in the window; -1 when no onset was searched
    SearchedOnset searched;    ///< the judge's search of `window`, when the window is the one it searched
    std::int64_t dueIndex = 0; ///< the analysis index of the window's last sample
    bool queued = false;
    bool forcedAtStreamStart = false; ///< accepted only because it ends the short silence that opens the stream
    bool retested = false;            ///< accepted by the gate's test for quiet hits
    bool clearOfRing = false;         ///< judged against the deeper floor of a stroke clear of its ring
    /// Turned away as another drum's bleed on what the lane's strokes were like before a jump: a play that reached
    /// this place otherwise may take it for a stroke.
    bool bleedAfterJump = false;
    /// Turned away as another drum's bleed in a lane that has heard only bleed since it began to hear: a play that
    /// reached this place after the lane's own strokes may take it for a stroke.
    bool bleedOpening = false;
    std::optional<std::uint16_t> confidence; ///< given by the engine's model gate
};

} // namespace bt6::dsp
