#pragma once

#include "core/FixedList.h"
#include "engine/voices/synth/SynthNote.h"

#include <array>
#include <cstdint>
#include <span>

namespace bt6::engine {

/// A lane's drum synth: up to eight notes at once, one for each hit. A note's randomness comes from the seed and its
/// serial number, so a bounce repeats exactly. It belongs to one thread and never allocates.
class SynthVoice {
public:
    static constexpr std::size_t maxTriggers = 64;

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

    /// Overwrites the first pair of channels with one note at `velocity` and the second with one at `twinVelocity`,
    /// each from frame 0 of a clean start: what two voices just prepared would render for one trigger each. Where the
    /// two velocities move only the level, the pair costs little more than one note. Leaves the voice reset.
    void renderPair(float velocity, float twinVelocity, std::span<float> left, std::span<float> right,
                    std::span<float> twinLeft, std::span<float> twinRight) noexcept;

private:
    struct Trigger {
        int offset = 0;
        float velocity = 0.0f;
    };

    void noteOn(float velocity) noexcept;
    bool accepts(float velocity) const noexcept;

    double rate = 44100.0;
    std::uint64_t seed = 1;
    SynthParams params;
    SynthPatch patch{params, rate};
    std::array<SynthNote, 8> notes;
    std::uint32_t serial = 0;
    /// Sorted by offset.
    core::FixedList<Trigger, maxTriggers> triggers;
    /// Nothing has been triggered or rendered since the last reset.
    bool untouched = false;
};

} // namespace bt6::engine
