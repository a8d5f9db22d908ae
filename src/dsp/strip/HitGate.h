#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace bt6::dsp {

struct HitGateSettings {
    bool on = false;
    /// The amplitude below which the replacement counts as over.
    float level = 0.030517f;
    float fadeMs = 34.0136f;

    bool operator==(const HitGateSettings&) const = default;
};

/// The stealth stage: passes the original between hits, fades it out ahead of each hit's replacement and brings it
/// back once the replacement has died away. It belongs to one thread and never allocates.
class HitGate {
public:
    static constexpr std::size_t maxPendingHits = 8;

    /// Derives the lengths for the rate and resets.
    void prepare(double rate) noexcept;

    /// Clamps `wanted` in place and applies it; switching off resets.
    void configure(HitGateSettings& wanted) noexcept;

    void reset() noexcept;

    /// Keys the gate at the `hits`, which are offsets into the coming block, and marks in `accepted` (empty, or one
    /// for each hit) those that were taken. Then lists in `delayed` the offsets of this block at which a pending
    /// hit's fade is complete, and returns their number. While off, every hit is accepted and listed as it is.
    std::size_t scheduleHits(std::span<const int> hits, int blockLength, std::span<int> delayed,
                             std::span<bool> accepted = {}) noexcept;

    /// Keys the gate for a hit that starts its voices by another road, so `scheduleHits` will not list it.
    /// Does nothing while off.
    void keyHandledHit(int offset) noexcept;

    /// Mixes one block; its length is that of `passLeft`, and an empty `passRight` makes it mono.
    /// While off, the output is the replacement (`main`). The outputs may be the replacement's own buffers.
    void process(std::span<const float> passLeft, std::span<const float> passRight, std::span<const float> mainLeft,
                 std::span<const float> mainRight, std::span<float> outLeft, std::span<float> outRight) noexcept;

    bool isOn() const noexcept { return settings.on; }
    /// The crossfade length, which is also the delay of the offsets that `scheduleHits` lists.
    int fadeSamples() const noexcept { return fadeLength; }

private:
    enum class Phase : std::uint8_t { Passing, Opening, Open, Closing };

    struct PendingHit {
        std::int64_t position = 0;
        bool handled = false;
    };

    bool enqueue(int offset, bool handled) noexcept;
    void dropStale() noexcept;
    void stepOpening() noexcept;
    void stepOpen(float replacementLevel) noexcept;
    void stepClosing() noexcept;
    float mix(float pass, float replacement) const noexcept;

    HitGateSettings settings;
    double sampleRate = 44100.0;
    int fadeLength = 1500;
    /// Samples that the replacement must stay below the level before the gate closes.
    int closeDelay = 1001;

    Phase phase = Phase::Passing;
    float passGain = 1.0f;
    float replaceGain = 1.0f;
    int counter = 0;
    int quietCount = 0;

    std::int64_t blockStart = 0;
    /// Oldest first.
    std::array<PendingHit, maxPendingHits> pending{};
    std::size_t pendingCount = 0;
    std::int64_t lastHit = -1;
};

} // namespace bt6::dsp
