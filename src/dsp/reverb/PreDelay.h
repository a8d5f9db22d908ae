#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <vector>

namespace bt6::reverb {

/// A stereo delay of up to 120 ms that changes by crossfading between taps, so it neither clicks nor bends pitch.
class PreDelay {
public:
    /// Not the audio thread.
    void prepare(double rate);

    /// Clears the signal and jumps to the delay last asked for.
    void reset() noexcept;

    /// Glides from whatever is audible to the new delay in 10 ms.
    void setDelayMs(float ms) noexcept;

    void process(std::span<const float> inLeft, std::span<const float> inRight, float* outLeft,
                 float* outRight) noexcept;

private:
    struct Tap {
        std::size_t delay = 0;
        float weight = 0.0f;
    };

    void startFade() noexcept;
    /// While no fade runs: as many samples as can be moved in whole runs, and how many that were.
    std::size_t steadyRun(std::span<const float> inLeft, std::span<const float> inRight, float* outLeft,
                          float* outRight) noexcept;
    /// One sample of a fade, or the sample at which one starts.
    void fadeStep(float inLeft, float inRight, float& outLeft, float& outRight) noexcept;
    float read(const std::vector<float>& line) const noexcept;

    double sampleRate = 44100.0;
    std::array<std::vector<float>, 2> lines;
    /// Nothing was written into the lines since they were last cleared, so they hold only +0.
    bool linesClear = true;
    std::size_t mask = 0;
    std::size_t writePosition = 0;
    std::size_t maxDelay = 0;
    std::size_t delay = 0;
    std::size_t targetDelay = 0;

    /// Earlier delays that are still fading out.
    std::array<Tap, 3> taps{};
    std::size_t tapCount = 0;
    int fadeLength = 1;
    int fadeLeft = 0;
};

} // namespace bt6::reverb
