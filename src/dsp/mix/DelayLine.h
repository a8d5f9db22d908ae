#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace bt6::dsp {

/// Delays one channel by a whole number of samples. Only `setCapacity` allocates.
class DelayLine {
public:
    /// Makes room for at least this many samples, which allows delays of up to one less, and clears the line.
    void setCapacity(std::int64_t samples);

    /// Takes effect at once, without a fade. Limited to 0..maxDelay().
    void setDelay(std::int64_t samples) noexcept;

    std::int64_t delay() const noexcept { return delaySamples; }
    std::int64_t maxDelay() const noexcept { return std::ssize(ring) - 1; }

    void clear() noexcept;

    /// `input` and `output` have one length and may be the same buffer.
    void process(std::span<const float> input, std::span<float> output) noexcept
    {
        // Hosts that split their blocks at every automation point send single frames, which the path by runs and its
        // copies cost many times over.
        if (input.size() == 1)
            processFrame(input.front(), output.front());
        else
            processRuns(input, output);
    }

    /// As `process` with an input of +0 as long as `output`. Once the line holds nothing but +0 it only moves on, and
    /// says so: the output is then +0 too.
    bool processSilence(std::span<float> output) noexcept;

    /// Whether the line holds nothing but +0.
    bool isClear() const noexcept { return zerosWritten >= std::ssize(ring); }
    /// As `processSilence` on a line that `isClear`, for an output that already holds +0: only moves on.
    void skipSilence(std::int64_t frames) noexcept { written += frames; }

    /// Writes without reading, which keeps the line current while it is bypassed.
    void push(std::span<const float> input) noexcept;

private:
    /// The delay is below the ring's size, so the slot written is the one read only without a delay.
    void processFrame(float sample, float& out) noexcept
    {
        const auto mask = static_cast<std::uint64_t>(maxDelay());
        const auto at = static_cast<std::uint64_t>(written);
        ring[at & mask] = sample;
        out = ring[(at - static_cast<std::uint64_t>(delaySamples)) & mask];
        ++written;
        zerosWritten = 0;
    }
    void processRuns(std::span<const float> input, std::span<float> output) noexcept;

    std::vector<float> ring = std::vector<float>(2);
    std::int64_t delaySamples = 0;
    std::int64_t written = 0;
    /// How many of the last samples written were given as +0; from the ring's size on, every slot holds +0.
    std::int64_t zerosWritten = 2;
};

} // namespace bt6::dsp
