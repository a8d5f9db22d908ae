#pragma once

#include "engine/voices/synth/SynthPatch.h"

#include <array>
#include <cstdint>
#include <span>

namespace bt6::engine {

/// A lane's drum synth: up to eight notes at once, one for each hit. A note's randomness comes from the seed and its
/// serial number, so a bounce repeats exactly. It belongs to one thread and never allocates.
class SynthVoice {
public:
    static constexpr std::size_t kMaxTriggers = 64;

    /// Resets, and derives the sound anew for the rate.
    void prepare(double sampleRate, std::uint64_t newSeed) noexcept;

    /// Shapes the notes that start from now on. Costs one comparison when nothing changed.
    void configure(const SynthParams& newParams) noexcept;

    /// Stops every note, drops the waiting triggers and numbers the notes from the start again.
    void reset() noexcept;

    /// Queues a note of velocity 0..1 at a frame of the next block, or of a later one. False when too many wait.
    bool trigger(int offset, float velocity) noexcept;

    /// Adds one block to the two channels.
    void render(std::span<float> left, std::span<float> right) noexcept;
};

} // namespace bt6::engine
