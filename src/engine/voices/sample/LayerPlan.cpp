/*
 * Chooses which layers of a sample set a hit plays, and works out their velocity curves, envelopes
 * and playing times. `layersOf` goes through the layers in order, lets `judge` decide on each, and
 * keeps the ones that are ready. The other functions are plain calculations on their arguments and
 * keep no state between calls.
 */
#include "engine/voices/sample/LayerPlan.h"

#include "engine/voices/SampleGain.h"
#include "sources/instrument/Instrument.h"

#include <cmath>

namespace bt6::engine {
namespace {

constexpr int layerCount = 1 + RoomLinkTable::roomChannels;
static_assert(layerCount <= maxVoicesPerHit && layerCount <= std::tuple_size_v<MixLayerValues>,
              "every layer has a voice and controls of its own");

constexpr float steepestCurveExponent = -2.15f;
constexpr float softestCurveVelocity = 0.02f;

LayerOutcome judge(const Instrument& instrument, const LayerEntry& entry) noexcept
{
    if (entry.layer != 0 && entry.sample == 0)
        return LayerOutcome::NoSampleMapped;
    // The negated test also refuses a NaN in either gain. A layer gain of exactly 0 passes,
    // because a silent layer is still a candidate.
    if (entry.layer != 0 && !(entry.sendGain > 0.0f && entry.layerGain >= 0.0f))
        return LayerOutcome::ZeroLayerGain;
    return isPlayable(instrument, entry.sample) ? LayerOutcome::Ready : LayerOutcome::InvalidSample;
}

} // namespace

bool isPlayable(const Instrument& instrument, int sample) noexcept
{
    const auto& heads = instrument.heads.headInfo;
    return sample >= 1 && sample <= std::ssize(heads) && heads[static_cast<std::size_t>(sample - 1)].channels > 0;
}

LayerEntries layersOf(const Instrument& instrument, const DetectParams& params, int mainSample,
                      HitTrace& trace) noexcept
{
    LayerEntries entries;
    for (int layer = 0; layer < layerCount; ++layer) {
        const int sample = layer == 0 ? mainSample : instrument.roomLinks.linked(mainSample, layer);
        const LayerEntry entry{sample, layer, sendGain(instrument, params, layer), params.layerGain[layer]};
        trace.layers[layer] = {sample, judge(instrument, entry)};
        // The sort key is false for the main and audible layers and true for silent ones, so the
        // silent ones go last.
        if (trace.layers[layer].outcome == LayerOutcome::Ready)
            entries.insertSorted(entry, &LayerEntry::isSilent);
    }
    return entries;
}

float layerCurveExponent(const DetectParams& params, int layer) noexcept
{
    // For layer 0 the difference is 0, which `layerCurveGain` turns into a gain of 1.
    return std::max(params.layerCurve[layer] - params.layerCurve[0], steepestCurveExponent);
}

float layerCurveGain(float velocity, float exponent) noexcept
{
    // Velocity 0.25 with exponent -0.5 gives a gain of 2. The lower clamp keeps a negative
    // exponent from dividing by zero at velocity 0.
    return exponent == 0.0f ? 1.0f : std::pow(std::clamp(velocity, softestCurveVelocity, 1.0f), exponent);
}

std::optional<VoiceEnvelope> layerEnvelope(const DetectParams& params, int layer, double sampleRate) noexcept
{
    // A negative or NaN attack time means that the layer has no envelope.
    if (!(params.layerEnvAttackMs[layer] >= 0.0f))
        return std::nullopt;
    const auto frames = [sampleRate](float ms) -> std::int64_t {
        return std::llround(std::max(0.0f, ms) * sampleRate / 1000.0);
    };
    return VoiceEnvelope{frames(params.layerEnvAttackMs[layer]), frames(params.layerEnvHoldMs[layer]),
                         std::max<std::int64_t>(1, frames(params.layerEnvReleaseMs[layer]))};
}

std::int64_t playingLength(std::int64_t sourceFrames, double pitchRatio, double speedRatio, int directFrames) noexcept
{
    const auto frames = static_cast<double>(sourceFrames);
    // With 48000 source frames, pitch 1, speed 0.5 and 960 direct frames, the result is 960 +
    // 47040 / 0.5 = 95040. A sample that ends within the direct part leaves nothing for the second
    // term.
    const double direct = speedRatio == pitchRatio ? 0.0 : std::min<double>(frames / pitchRatio, directFrames);
    return static_cast<std::int64_t>(direct + std::ceil((frames - direct * pitchRatio) / speedRatio));
}

} // namespace bt6::engine
