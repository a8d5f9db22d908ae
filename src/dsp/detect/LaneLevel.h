#pragma once

#include <cstdint>

namespace bt6::dsp {

/// How loud a lane's strokes are: the loudest heard in the last two seconds, or an older one let go by 0.1 dB a second
/// since. The floor of a lane that follows its own level keys on it (`floorOf`). A slow release lets a quieter passage
/// win the lane back without handing it to another drum's bleed in the pauses of a sparse part. Where the lane plays
/// on, its strokes (`keep`) coming at most 1.5 s apart, and the loudest of them in the last 4 to 8 s lies 4.5 dB or
/// more under the level, the level lets go by 1 dB a second instead, down to that loudest: a softer verse after a loud
/// chorus keeps its ghost notes once the level has come down to it.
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
        kept = {};
    }

    /// A stroke or candidate of the lane reached `peak` at `position`.
    void hear(std::int64_t position, float peak) noexcept;
    /// The lane accepted a stroke that reached `peak` at `position`, after `hear` for it.
    void keep(std::int64_t position, float peak) noexcept;

    /// The lane's level at a position, `peak` heard there among its strokes.
    float at(std::int64_t position, float peak = 0.0f) const noexcept;

    /// How long the lane has been heard at a position, in seconds: 0 before it heard anything.
    double secondsHeard(std::int64_t position) const noexcept;

    /// A passage that the lane plays on is judged by its loudest strokes over at least this span.
    static constexpr double keptSpanSeconds = 4.0;

    /// The least level that a stroke of `peak`, heard `ageSeconds` ago and within `keptSpanSeconds`, leaves the lane
    /// whatever else it heard or kept around it: a quieter passage brings the level down no further than its loudest.
    static float keptUpBy(float peak, double ageSeconds) noexcept;

private:
    struct Stroke {
        float peak = 0.0f;
        std::int64_t position = 0;
    };

    /// The loudest accepted strokes of two spans of 4 s each, the newer one starting at `spanStart`.
    struct KeptStrokes {
        float newer = 0.0f;
        float older = 0.0f;
        std::int64_t spanStart = 0;
        std::int64_t last = notHeard;
        bool following = false; ///< the level comes down to a quieter passage
    };

    static constexpr std::int64_t notHeard = -1;

    std::int64_t samplesOf(double seconds) const noexcept;
    float loudestKept(std::int64_t position) noexcept;

    float sampleRate = 0.0f;
    Stroke loudest;
    std::int64_t firstHeard = notHeard;
    KeptStrokes kept;
};

} // namespace bt6::dsp
