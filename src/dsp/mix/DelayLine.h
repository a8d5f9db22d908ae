#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace bt6::dsp {

/// Delays one channel by a whole number of samples. Only `setCapacity` allocates.
///
/// `clear` leaves the ring as it is and only moves the point before which every sample reads as +0, so it costs the
/// same however long the line is; reads are as if the whole ring had been zeroed.
class DelayLine {
public:
    /// Makes room for at least this many samples, which allows delays of up to one less, and clears the line.
    void setCapacity(std::int64_t samples);

    /// Takes effect at once, without a fade. Limited to 0..maxDelay().
    void setDelay(std::int64_t samples) noexcept;

    std::int64_t delay() const noexcept { return delaySamples; }
    std::int64_t maxDelay() const noexcept { return slots - 1; }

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

    /// Whether every sample that a read can reach is +0.
    bool isClear() const noexcept { return zerosWritten >= slots; }
    /// As `processSilence` on a line that `isClear`, for an output that already holds +0: only moves on. Every sample
    /// a read can reach is +0 then, so the slots skipped need not be written.
    void skipSilence(std::int64_t frames) noexcept
    {
        written += frames;
        silentBefore = written;
    }

    /// Writes without reading, which keeps the line current while it is bypassed.
    void push(std::span<const float> input) noexcept;

private:
    /// The delay is below the ring's size, so the slot written is the one read only without a delay.
    void processFrame(float sample, float& out) noexcept
    {
        const auto mask = static_cast<std::uint64_t>(maxDelay());
        const auto at = static_cast<std::uint64_t>(written);
        ring[at & mask] = sample;
        const std::int64_t readIndex = written - delaySamples;
        out = readIndex < silentBefore ? 0.0f : ring[static_cast<std::uint64_t>(readIndex) & mask];
        ++written;
        zerosWritten = 0;
    }
    void processRuns(std::span<const float> input, std::span<float> output) noexcept;

    std::vector<float> ring = std::vector<float>(2);
    /// The ring's size, kept apart so that the silent path reads one number.
    std::int64_t slots = 2;
    std::int64_t delaySamples = 0;
    /// Samples written so far, counted from `setCapacity`; sample n sits in slot n modulo the ring's size.
    std::int64_t written = 0;
    /// Samples before this one read as +0, whatever their slots still hold: what was there when the line was cleared,
    /// or skipped as silence.
    std::int64_t silentBefore = 0;
    /// How many of the last samples written were given as +0, or read as +0 after a clear; from the ring's size on,
    /// every sample a read can reach is +0.
    std::int64_t zerosWritten = 2;
};

} // namespace bt6::dsp
