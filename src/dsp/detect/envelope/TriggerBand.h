#pragma once

#include "dsp/detect/envelope/EnvelopeTriggerSettings.h"
#include "dsp/filter/Biquad.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace bt6::dsp {

/// One frequency band of the envelope trigger: its magnitude, a fast envelope with a record of its past, and a slow
/// one that serves as the floor. Times count samples since `reset`. Only `prepare` allocates.
class TriggerBand {
public:
    /// The past is kept as the envelope's maximum in each slot of this many samples.
    static constexpr int slotLength = 8;

    void prepare(double sampleRate, float highPassHz, float lowPassHz, FloorRelease release, int samplesToRemember);
    void reset() noexcept;

    /// A hit must not raise the floor against its successor, so the floor stands still during one.
    void push(float sample, std::int64_t time, bool floorFollows) noexcept
    {
        now.magnitude = std::abs(lowPass.tick(highPass.tick(sample)));
        follow(now.envelope, now.envelope < now.magnitude ? attack : release);
        if (floorFollows)
            follow(now.floor, now.magnitude < now.floor ? floorFall : floorRise);

        float& slot = slots[(time / slotLength) & slotMask];
        slot = time % slotLength == 0 ? now.envelope : std::max(slot, now.envelope);
    }

    float magnitude() const noexcept { return now.magnitude; }
    float envelope() const noexcept { return now.envelope; }
    float floor() const noexcept { return now.floor; }

    /// The envelope's maximum over `length` samples that end at `end`.
    float peakBefore(std::int64_t end, int length) const noexcept;

    /// Where the envelope began its rise, by at most `longestRise` samples, to the highest point of that stretch.
    std::int64_t startOfRise(std::int64_t end, int length, int longestRise) const noexcept;

    /// Where the envelope rose from the same foot, a quarter of the stretch's highest point, to where it stands just
    /// before `position`; none when it stands at the foot there, or when the rise began before `earliest`.
    std::optional<std::int64_t> footBefore(std::int64_t position, std::int64_t end, int length,
                                           std::int64_t earliest) const noexcept;

private:
    struct Levels {
        float magnitude = 0.0f;
        float envelope = 0.0f;
        float floor = 0.0f;
    };

    void follow(float& level, float coefficient) const noexcept
    {
        level = flushDenormal(level + (now.magnitude - level) * coefficient);
    }

    float slotPeak(std::int64_t slot) const noexcept { return slots[slot & slotMask]; }
    std::int64_t highestSlot(std::int64_t end, int length) const noexcept;

    Tdf2Biquad highPass;
    Tdf2Biquad lowPass;
    float attack = 0.0f;
    float release = 0.0f;
    float floorFall = 0.0f;
    float floorRise = 0.0f;
    Levels now;
    std::vector<float> slots;
    std::int64_t slotMask = 0;
};

/// The factor per sample by which a level falls with this time constant.
double decayPerSample(double ms, double sampleRate) noexcept;

} // namespace bt6::dsp
