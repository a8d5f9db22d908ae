/*
 * Works out the signed gain that plays a sample at a hit's tracked level: the sample's own
 * loudness is divided out, then send level, fader, fixed gain and polarity are multiplied in.
 */
#include "engine/voices/SampleGain.h"

#include "sources/instrument/Instrument.h"

namespace bt6::engine {
namespace {

float loudnessOf(const std::vector<float>& table, int sample) noexcept
{
    // 0 means unknown, be the number out of range or the table too short; callers must not divide
    // by it.
    return sample >= 1 && sample <= std::ssize(table) ? table[static_cast<std::size_t>(sample - 1)] : 0.0f;
}

} // namespace

float trackingGain(const Instrument& instrument, int sample, const HitStrength& hit, float tracking) noexcept
{
    if (const float rms = loudnessOf(instrument.onsetRms, sample); hit.levelFromRms && rms > 0.0f)
        return trackedLevel(tracking, hit.level) / rms;
    const float peak = loudnessOf(instrument.peaks, sample);
    // An RMS level cannot be held against a peak, hence the raw level. At a tracking of 0.5, a
    // level of 0.8 becomes 0.65, and a peak of 0.5 makes that 1.3. An unknown peak counts as full
    // scale.
    return trackedLevel(tracking, hit.levelFromRms ? hit.rawLevel : hit.level) / (peak > 0.0f ? peak : 1.0f);
}

float sendGain(const Instrument& instrument, const DetectParams& params, int layer) noexcept
{
    const auto index = static_cast<std::size_t>(layer);
    if (!params.noLayerTable)
        return params.instrumentLayerGains[index];
    // Room gains begin with layer 1, hence the shift by one.
    return layer == 0 ? params.instrumentLayerGains[0] * instrument.directGain : instrument.roomGains[index - 1];
}

float laneSampleGain(const Instrument* instrument, const DetectParams& params, bool inputInverted, int sample,
                     const HitStrength& hit) noexcept
{
    if (instrument == nullptr || sample < 1 || sample > instrument->sampleCount)
        return 1.0f;
    const float tracked = params.blendValid ? trackingGain(*instrument, sample, hit, params.tracking) : 1.0f;
    return sendGain(*instrument, params, 0) * params.layerGain[0] * params.fixedGain * tracked *
           polaritySign(params, inputInverted);
}

} // namespace bt6::engine
