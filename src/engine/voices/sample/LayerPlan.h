#pragma once

#include "core/FixedList.h"
#include "engine/params/DetectSettings.h"
#include "engine/voices/VoiceLog.h"
#include "engine/voices/sample/VoiceAmplitude.h"

namespace bt6 {
class Instrument;
}

namespace bt6::engine {

/// One layer of a sample set that a hit plays.
struct LayerEntry {
    /// Numbered from 1.
    int sample = 0;
    int layer = 0;
    float sendGain = 0.0f;
    float layerGain = 0.0f;

    /// A further layer with its fader down: it runs along if there is room, and makes way for any other.
    bool isSilent() const noexcept { return layer != 0 && layerGain == 0.0f; }
};

inline constexpr std::size_t maxVoicesPerHit = 8;
using LayerEntries = core::FixedList<LayerEntry, maxVoicesPerHit>;

/// Whether the instrument has audio for this sample number.
bool isPlayable(const Instrument& instrument, int sample) noexcept;

/// The playable layers of a main sample: the main one, the audible further ones, then the silent ones. Notes in
/// `trace` why the others were left out.
LayerEntries layersOf(const Instrument& instrument, const DetectParams& params, int mainSample,
                      HitTrace& trace) noexcept;

/// The power of the velocity by which a layer's curve departs from the main layer's.
float layerCurveExponent(const DetectParams& params, int layer) noexcept;
float layerCurveGain(float velocity, float exponent) noexcept;

std::optional<VoiceEnvelope> layerEnvelope(const DetectParams& params, int layer, double sampleRate) noexcept;

/// The output frames in which a voice gets through `sourceFrames` of its sample. A voice that is stretched covers its
/// first `directFrames` at its pitch and the rest at its speed.
std::int64_t playingLength(std::int64_t sourceFrames, double pitchRatio, double speedRatio, int directFrames) noexcept;

} // namespace bt6::engine
