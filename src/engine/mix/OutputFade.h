#pragma once

#include <cstdint>
#include <span>

namespace bt6::engine {

/// Takes the whole output away and brings it back, along half a cosine, around a gap in the stems. Audio thread.
class OutputFade {
public:
    /// Reaches silence `end` frames from now, fading over the last `fadeFrames` of them, and stays there.
    void fadeOut(std::int64_t end, int fadeFrames) noexcept;
    /// Comes back from wherever a fade-out has got to.
    void fadeIn() noexcept;

    bool isActive() const noexcept { return phase != Phase::Off; }
    /// Whether nothing is moving: the output is either untouched or silent.
    bool isDone() const noexcept { return phase == Phase::Off || (phase == Phase::Out && position >= endPosition); }

    /// The gains of the next frames.
    void render(std::span<float> gains) noexcept;

private:
    enum class Phase { Off, Out, In };

    float nextOut() noexcept;
    float nextIn() noexcept;

    Phase phase = Phase::Off;
    float startGain = 1.0f;
    float gain = 1.0f;
    int length = 1;
    std::int64_t position = 0;
    std::int64_t endPosition = 0;
};

} // namespace bt6::engine
