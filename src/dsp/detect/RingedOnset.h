#pragma once

#include "dsp/detect/OnsetSearch.h"
#include "dsp/detect/RingPredictor.h"
#include "dsp/detect/TrackerRecords.h"
#include "dsp/math/Rounding.h"
#include "dsp/resample/Decimator.h"

#include <algorithm>
#include <array>
#include <span>

namespace bt6::dsp {

/// Places a stroke that begins while the lane's last one still rings. The level search takes the first rise to a
/// quarter of the peak, which on a ring may be the ring's own crossing a cycle before the stroke, or a cycle late
/// where the ring pulls the stroke's first half-cycle under the quarter. A ring of tone is foretold by its own past,
/// a new stroke is not: the ring before the onset is fitted with a short predictor, the stroke begins where the
/// prediction error steps out of the ring's own error and holds there, and its onset is the foot of its first rise
/// to a quarter of the peak once the ring, carried on past that step, is taken out, or the step itself where what is
/// left stands at a fifth of the peak from there on, as a stroke that begins at full strength does. Where nothing
/// rings, or the ring is more noise than tone, a stroke that begins at full strength is placed by the step it makes
/// between two samples; any other onset stays as it is.
///
/// Any thread. One thread at a time; nothing allocates.
class RingedOnset {
public:
    /// The ring is fitted over as much of this as lies before the point where it ends.
    static constexpr double ringFitSeconds = 0.03;
    /// At `referenceRate`. A stroke may have begun `ringLead` before the level onset, where the ring pulled its first
    /// half-cycle under a quarter of the peak, or up to `ringLookAhead` after it, where the ring crossed first.
    static constexpr int ringLead = 200;
    static constexpr int ringLookAhead = 600;

    /// `onset` as the level search placed it in `samples`; the ring is read from `earliest` on, where the lane's
    /// last stroke has had its attack. The windows are stated at `referenceRate` and follow `rate`.
    int place(std::span<const float> samples, int onset, int earliest, float rate) noexcept;

    /// `place` for a stroke whose start `findStrokeStart` found at a rise before the searched part of its window. The
    /// step out of a fitted ring moves it only where the drum struck again sounds on in the ring's modes once its
    /// attack has passed, as `reachBack` asks. A brushed snare's wires after a louder stroke may ring enough like a tone to be fitted, but
    /// the new stroke's noise steps out of them wherever the brush first touches the head, and after its attack the
    /// fit foretells nothing of it; the rise that holds up to the attack places such a stroke, as its sample alone is
    /// placed.
    int placeReachedBack(std::span<const float> samples, int onset, int earliest, float rate) noexcept;

    /// Whether enough samples lie between `earliest` and `onset` for `place` to fit a ring to them. Where too few do,
    /// it leaves the onset as it is, whatever rings.
    static bool readsRing(int onset, int earliest, float rate) noexcept;

    /// Where a stroke that the level search placed at `onset`, searching from `searchStart`, began if that was
    /// earlier. A stroke struck while a louder stroke of the drum still rings may not stand out of that ring in level
    /// until one of its own swells, tens of milliseconds on; what the ring cannot foretell begins it all the same.
    /// The ring just before `searchStart` is fitted, from `earliest` on, and the stroke begins where the prediction
    /// error first steps out of it and holds before `onset`, as long as what steps out comes to the stroke's strength.
    /// Else, or where the ring is more noise than tone, `onset`.
    int reachBack(std::span<const float> samples, int onset, int earliest, int searchStart, float rate) noexcept;

    /// Whether a stroke that `reachBack` found begun at `reached`, where the sound first departed from the last
    /// stroke's ring, begins instead at `onset`, where the level search placed it: the sound from `reached` on is
    /// fitted as a ring of its own up to `ringLead` before `onset`, the error steps out of that fit, and the attack
    /// stands three times over the loudest of what sounded from `ringLead` to 40 samples before it (at
    /// `referenceRate`). Another drum's bleed departs from the ring as the drum struck again does, but dies away into
    /// the ring, and the stroke's own attack, when it comes, steps out of both; a stroke that swells out of its own
    /// first sound is foretold by it, or stands no such way over it.
    bool beginsAtLevelOnset(std::span<const float> samples, int onset, int reached, float rate) noexcept;

    /// Whether the crossing of a quarter of the peak at `onset`, as the level search placed it, is the ring's own: the
    /// ring fitted before `onset`, from `earliest` on, foretells the sound from there to the end of that crossing's
    /// half-wave as well as the cycle of the lowest drums before `onset`, and that sound's mean energy is at most 1.5
    /// times that cycle's. A stroke's first half-wave may come at the ring's level and pace, but is foretold worse or
    /// carries more.
    bool foretellsCrossing(std::span<const float> samples, int onset, int earliest, float rate) noexcept;

private:
    struct Spans;

    /// `place`, or with `mustSoundOnAfterAttack` `placeReachedBack`.
    int placeOnRing(std::span<const float> samples, int onset, int earliest, float rate,
                    bool mustSoundOnAfterAttack) noexcept;

    /// The first step out of the ring fitted over the spans, or -1 where there is none or the ring cannot be fitted.
    int fitAndStep(std::span<const float> samples, const Spans& spans, int onset) noexcept;
    /// Whether the sound after a stroke's attack from `step` on is foretold by the fitted ring's predictor.
    bool foretoldAfterAttack(std::span<const float> samples, int step, const Spans& spans, float rate) noexcept;
    /// Whether what steps out of the fitted ring at `step` comes, with the ring taken out, to half the peak from there
    /// on within the look-ahead.
    bool stepsOutAtStrength(std::span<const float> samples, int step, const Spans& spans) noexcept;
    int stepOutOfRing(std::span<const float> samples, const Spans& spans) noexcept;
    /// The ring carried on from the samples before `from`, with nothing new added, for `out.size()` samples.
    void carryRing(std::span<const float> samples, int from, std::span<float> out) noexcept;
    bool ringExplains(std::span<const float> samples, int onset, int step, const Spans& spans) noexcept;
    int footOfStroke(std::span<const float> samples, int onset, int step, const Spans& spans) noexcept;
    /// Where a stroke that begins at full strength steps out of what sounded before the onset; else `onset`.
    int abruptStart(std::span<const float> samples, int onset, int earliest, const Spans& spans,
                    float rate) noexcept;

    static constexpr float highestAnalysisRate = 768000.0f / static_cast<float>(analysisDecimation(768000.0f));
    static constexpr double highestRateShare = static_cast<double>(highestAnalysisRate) / referenceRate;
    /// Room for the longest stretch read, from the fitted ring's start: past the level onset by the look-ahead for
    /// `place`, or to an onset as far into a capture window's searched part as `reachBack` takes, at every analysis
    /// rate up to 96 kHz, that of the highest input rate, 768 kHz, decimated by 8.
    static constexpr int capacity =
        roundHalfUp(ringFitSeconds * highestAnalysisRate) +
        std::max(roundHalfUp(highestRateShare * ringLead) + roundHalfUp(highestRateShare * ringLookAhead),
                 captureLength - onsetSearchHead - onsetSearchTail);
    RingPredictor predictor;
    std::array<float, capacity> residual{};
    std::array<float, capacity> carried{};
    std::array<double, capacity + RingPredictor::maxOrder> history{};
};

} // namespace bt6::dsp
