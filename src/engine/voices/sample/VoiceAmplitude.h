#pragma once

#include "dsp/strip/LinearRamp.h"

#include <cstdint>
#include <optional>

namespace bt6::engine {

/// A linear attack, hold and release, in frames. The release lasts one frame at least.
struct VoiceEnvelope {
    std::int64_t attack = 0;
    std::int64_t hold = 0;
    std::int64_t release = 1;

    std::int64_t length() const noexcept { return attack + hold + release; }
    float at(std::int64_t frame) const noexcept;
};

/// The weight of one frame of a raised-cosine fade-in, which neither starts at 0 nor ends at 1.
float fadeInWeight(std::int64_t frame, int fadeFrames) noexcept;

/// Everything that decides how loud a voice is from frame to frame, and when it is over.
class VoiceAmplitude {
public:
    struct Shape {
        float gain = 0.0f;
        float layerGain = 1.0f;
        std::int64_t length = 0;
        std::optional<VoiceEnvelope> envelope;
        int fadeInFrames = 0;
    };

    /// Later changes of either gain take `rampFrames`.
    void start(const Shape& shape, int rampFrames) noexcept;
    void stop() noexcept { length = 0; }

    /// Writes the coming frames' factors and returns how many of them sound.
    int advance(std::span<float> factors) noexcept;

    void scaleGain(float factor) noexcept { gain.setTarget(gain.current() * factor); }
    /// A value that is not finite or not positive mutes.
    void setLayerGain(float value) noexcept;
    /// A linear fade at the slope that takes full level to silence in this time.
    void release(int frames) noexcept;

    bool isActive() const noexcept { return count < length; }
    bool isReleasing() const noexcept { return releaseStep > 0.0f; }
    /// It only runs along, to be there when its layer's fader comes up.
    bool isMuted() const noexcept { return layerGain.current() == 0.0f && layerGain.target() == 0.0f; }
    std::int64_t framesPlayed() const noexcept { return count; }
    /// The next frame's factor, apart from the start fade; 0 when the voice is over.
    float current() const noexcept;

private:
    bool isSteady() const noexcept;

    dsp::LinearRamp gain;
    dsp::LinearRamp layerGain;
    std::optional<VoiceEnvelope> envelope;
    int fadeInFrames = 0;
    float level = 1.0f;
    float releaseStep = 0.0f;
    std::int64_t count = 0;
    std::int64_t length = 0;
};

} // namespace bt6::engine
