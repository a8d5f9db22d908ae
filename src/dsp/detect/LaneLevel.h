#pragma once

#include <cstdint>

namespace bt6::dsp {

/// How loud a lane's strokes are: the loudest heard in the last two seconds, or an older one let go by 0.1 dB a second
/// since. The floor of a lane that follows its own level keys on it (`floorOf`). A slow release lets a quieter passage
/// win the lane back without handing it to another drum's bleed in the pauses of a sparse part.
///
/// One thread at a time; nothing allocates.
class LaneLevel {
public:
    /// Positions count samples at `rate`.
    void prepare(float rate) noexcept { sampleRate = rate; }
    void reset() noexcept
    {
        loudest = {};
        firstHeard = notHeard;
    }

    /// A stroke or candidate of the lane reached `peak` at `position`.
    void hear(std::int64_t position, float peak) noexcept;

    /// The lane's level at a position, `peak` heard there among its strokes.
    float at(std::int64_t position, float peak = 0.0f) const noexcept;

    /// How long the lane has been heard at a position, in seconds: 0 before it heard anything.
    double secondsHeard(std::int64_t position) const noexcept;

private:
    struct Stroke {
        float peak = 0.0f;
        std::int64_t position = 0;
    };

    static constexpr std::int64_t notHeard = -1;

    float sampleRate = 0.0f;
    Stroke loudest;
    std::int64_t firstHeard = notHeard;
};

} // namespace bt6::dsp
