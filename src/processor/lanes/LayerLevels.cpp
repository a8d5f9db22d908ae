/*
 * Splits an instrument's stored gains into factors and fader positions, and works out what a set
 * of faders comes to. Factor times position gives the stored gain again, so layerGainTable and
 * takeLayerLevels must keep to the same split.
 */
#include "processor/lanes/LayerLevels.h"

#include "dsp/math/Decibels.h"
#include "sources/instrument/Instrument.h"

namespace bt6 {
namespace {

float storedGain(const Instrument& instrument, int layer) noexcept
{
    const float gain = layer == 0 ? instrument.directGain : instrument.roomGains[layer - 1];
    // A gain that is not finite counts as silence, as does a negative one.
    return std::isfinite(gain) ? std::max(gain, 0.0f) : 0.0f;
}

} // namespace

int mixLayerCount(const Instrument& instrument) noexcept
{
    // The direct sound is one more layer beside the rooms: a width of 3 gives 4.
    return std::min(instrument.roomLinks.width + 1, core::layerCount);
}

engine::LayerGains layerGainTable(const Instrument& instrument) noexcept
{
    auto factors = engine::filledWith<engine::LayerGains>(1.0f);
    // Rooms beyond the faders keep even a gain below 1, as no fader could hold it.
    for (int layer = 0; layer <= instrument.roomLinks.width; ++layer)
        factors[layer] = std::max(storedGain(instrument, layer), layer < core::layerCount ? 1.0f : 0.0f);
    return factors;
}

engine::MixLayerValues layerLevelSnapshot(const Instrument& instrument) noexcept
{
    auto gains = engine::filledWith<engine::MixLayerValues>(1.0f);
    for (int layer = 0; layer < mixLayerCount(instrument); ++layer)
        gains[layer] = storedGain(instrument, layer);
    return gains;
}

void takeLayerLevels(state::LayerBlock& block, const Instrument& instrument) noexcept
{
    const auto gains = layerLevelSnapshot(instrument);
    const auto factors = layerGainTable(instrument);
    for (int layer = 0; layer < core::layerCount; ++layer)
        block[layer].level = 100.0f * (gains[layer] / factors[layer]);
    block.roomMixMode = state::RoomMixMode::Measured;
}

engine::MixLayerValues layerMixGains(const state::LayerBlock& block, int layersInUse) noexcept
{
    const bool anySolo = std::ranges::any_of(std::span(block.layers).first(layersInUse), &state::LayerSettings::solo);
    auto gains = engine::filledWith<engine::MixLayerValues>(1.0f);
    for (int index = 0; index < layersInUse; ++index) {
        const auto& layer = block[index];
        // Mute wins over solo.
        const bool sounds = !layer.mute && (layer.solo || !anySolo);
        // The trim comes after the clamp and may lift the gain above 1.
        gains[index] = sounds ? std::clamp(layer.level / 100.0f, 0.0f, 1.0f) * dsp::dbToGain(layer.trimDb) : 0.0f;
    }
    return gains;
}

} // namespace bt6
