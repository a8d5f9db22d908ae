#pragma once

#include "dsp/articulation/ArticulationFeatures.h"
#include "dsp/articulation/ArticulationModel.h"
#include "dsp/articulation/TomPitch.h"

namespace bt6::dsp {

/// Measures the one number by which a hit's articulation is chosen: a hi-hat's openness (0..1) or a tom's pitch in Hz
/// (0 for no clear pitch). Other lanes have none.
///
/// One thread at a time; nothing allocates.
class HitAnalyzer {
public:
    static constexpr float notMeasurable = HopEnvelope::notMeasurable;

    /// A rate of 0 or less counts as 44100.
    void prepare(double sampleRate) noexcept;
    double rate() const noexcept { return analysisRate; }

    /// Not the audio thread. After `prepare`: the tables that the tom measurements of the prepared rate share, for
    /// the lengths that `analyze` measures at the least and at the most, with room for one length between.
    void prepareTomPitchTables();
    TomPitchTables& tomPitchTables() noexcept { return tomTables; }

    /// Higher values make hi-hats count as more open. Limited to 0.01..0.99.
    void setSensitivity(float sensitivity) noexcept;

    /// Samples that must follow a hit of the lane.
    std::int64_t windowFor(int lane) const noexcept;

    /// Samples after a hit that the full analysis reads.
    static std::int64_t lengthFor(double rate, int lane) noexcept;

    /// Samples before a tom hit that tell what still rings from the drums struck before it; 0 for other lanes.
    static std::int64_t ringFor(double rate, int lane) noexcept;

    /// The samples before `position`, up to `ringFor`, are the ring before the hit.
    float analyze(int lane, std::span<const float> samples, std::int64_t position) noexcept;

    /// The same for a position that may be off by some milliseconds: it moves to the attack first.
    float alignToAttack(int lane, std::span<const float> samples, std::int64_t position) noexcept;

    /// Hits that the model rated. Tests read it; nothing in the product needs it.
    std::uint64_t modelEvaluations() const noexcept { return evaluations; }

    /// Two consecutive models, for the short and the full feature set; not owned. Without them a hi-hat is rated by
    /// its decay.
    const ArticulationModel* model = nullptr;

private:
    float rateWithModel(std::span<const float> samples, std::int64_t position) noexcept;

    double analysisRate = 44100.0;
    HopEnvelope envelope;
    ArticulationFeatures features;
    TomPitchTables tomTables;
    std::uint64_t evaluations = 0;
};

} // namespace bt6::dsp
