/*
 * Rates how each articulation of an instrument sounds by analyzing a few of its samples and taking
 * the median. Representatives are picked from the layer table across the loudness bands, mixed to
 * mono from the audio heads already in memory, and measured from their onset. One analyzer,
 * prepared with the instrument's rate, serves the whole run.
 */
#include "ui/editor/edit/backend/ArticulationMeasures.h"

#include "core/Lane.h"
#include "dsp/articulation/HitAnalyzer.h"
#include "dsp/math/Levels.h"

namespace bt6::ui::editor {
namespace {

constexpr std::size_t mostRepresentatives = 5;
// The onset is the first frame that reaches a tenth of the sample's peak.
constexpr float onsetShareOfPeak = 0.1f;

/// At the highest sensitivity even a hi-hat that dies fast rates above 0, so that closed ones can be put in order.
constexpr float hatSensitivity = 0.99f;

/// From the resident head.
std::vector<float> sampleMono(const Instrument& instrument, int sample)
{
    // Sample numbers start at 1 and the heads at index 0; a number outside the heads yields an
    // empty signal.
    if (sample < 1 || sample > std::ssize(*instrument.heads.headAudio))
        return {};
    const auto& channels = (*instrument.heads.headAudio)[static_cast<std::size_t>(sample - 1)];
    if (channels.empty())
        return {};

    // A mono sample serves as both sides, and the mean leaves it unchanged.
    const auto &left = channels[0], &right = channels[channels.size() > 1 ? 1 : 0];
    std::vector<float> mono;
    std::ranges::transform(left, right, std::back_inserter(mono), [](float l, float r) { return 0.5f * (l + r); });
    return mono;
}

float medianOf(std::vector<float> values)
{
    // Needs at least one value. Both indices meet in the middle of an odd count; for four values
    // they are 1 and 2, whose mean is taken.
    std::ranges::sort(values);
    return 0.5f * (values[(values.size() - 1) / 2] + values[values.size() / 2]);
}

} // namespace

std::vector<int> representativeSamples(const engine::LayerTable& layers, int articulation)
{
    const auto rising = layers.ladderOf(articulation);
    std::vector rungs(rising.begin(), rising.end());
    // Loudest first; bands of equal impulse keep their order on the ladder.
    std::ranges::stable_sort(rungs, std::greater{}, &engine::LayerTable::Rung::impulse);

    std::vector<int> samples;
    if (const auto n = rungs.size(); n >= mostRepresentatives) {
        // Evenly spread positions that include both ends: 5 bands give 0, 1, 2, 3, 4 and 9 give 0,
        // 2, 4, 6, 8. Each band adds its first sample.
        for (const auto rung : {std::size_t{0}, (2 * n + 2) / 8, 4 * n / 8, (6 * n - 2) / 8, (8 * n - 4) / 8})
            samples.push_back(layers.cell(rungs[rung].band, articulation).front());
        return samples;
    }

    // With fewer bands, each round takes one more sample from every band that still has one. Two
    // bands of three samples give loud, soft, loud, soft, loud.
    for (std::size_t round = 0; round < mostRepresentatives; ++round)
        for (const auto& rung : rungs)
            if (const auto cell = layers.cell(rung.band, articulation);
                round < cell.size() && samples.size() < mostRepresentatives)
                samples.push_back(cell[round]);
    return samples;
}

std::vector<float> measureArticulations(const Instrument& instrument, int lane)
{
    dsp::HitAnalyzer analyzer;
    analyzer.prepare(instrument.rate);
    analyzer.setSensitivity(hatSensitivity);
    const int measuredAs = lane == core::lanes::Hat ? core::lanes::Hat : core::lanes::Toms;

    std::vector<float> medians;
    for (int articulation = 1; articulation <= instrument.layers.layerCount(); ++articulation) {
        const auto samples = representativeSamples(instrument.layers, articulation);
        std::vector<float> values;
        for (const int sample : samples) {
            const auto mono = sampleMono(instrument, sample);
            const float peak = dsp::peakAbs(mono);
            const float value = analyzer.analyze(measuredAs, mono, dsp::firstReaching(mono, onsetShareOfPeak * peak));
            // An openness of 0 is a real result for the hi-hat, but a pitch of 0 is none. Silent
            // samples never count.
            if (peak > 0.0f && std::isfinite(value) && (value > 0.0f || (value == 0.0f && lane == core::lanes::Hat)))
                values.push_back(value);
        }
        // Failed samples count against the articulation: of five, three must be measured. An entry
        // is added either way, so articulation n stays at index n - 1.
        const bool enough = !values.empty() && 2 * values.size() >= samples.size();
        medians.push_back(enough ? medianOf(std::move(values)) : dsp::HitAnalyzer::notMeasurable);
    }
    return medians;
}

} // namespace bt6::ui::editor
