#pragma once

#include <array>
#include <cstdint>
#include <span>

// The pitch of a tom hit, on a grid of 2 Hz from 68 to 320 Hz. Any thread; nothing allocates.

namespace bt6::dsp {

/// Samples between a hit and the start of the stretch that is measured: 12 ms, to leave out the stick.
int tomPitchDelay(double rate) noexcept;

/// Samples in half a period of the lowest pitch measured: a tom's ring peaks at least once in each such stretch.
int tomRingStretch(double rate) noexcept;

/// The pitch in Hz of the hit at `position`, measured over `length` samples (at least 256) after the delay.
/// 0 when there is no clear pitch or too little audio. Up to `length` samples before `position`, where given, tell
/// what still rings from drums struck earlier, so that their ring is not taken for the hit's pitch.
float measureTomPitch(std::span<const float> samples, std::int64_t position, double rate, int length) noexcept;

struct TomPitchOutside {
    float pitch = 0.0f;
    float inBandPower = 0.0f;
    float outPeakPower = 0.0f;
};

/// The same, but deaf to the band from `lowHz` to `highHz`, where another drum rings.
TomPitchOutside measureTomPitchOutside(std::span<const float> samples, std::int64_t position, double rate, int length,
                                       float lowHz, float highHz) noexcept;

/// Notices when a tom lane keeps measuring the pitch of a companion drum (the kick) instead of its own.
class TomPitchHistory {
public:
    /// Adds one hit to the last sixteen; 0 stands for no clear pitch. Call `update` afterwards.
    void add(float pitch, float companionPitch) noexcept;

    void update() noexcept;

    /// The pitch that at least half of the hits share with their companion; 0 when there is none.
    float agreed() const noexcept { return agreedHz; }

private:
    struct Entry {
        float pitch = 0.0f;
        float companion = 0.0f;
    };
    static constexpr int capacity = 16;

    static std::span<Entry> largestCluster(std::span<Entry> sorted) noexcept;

    std::array<Entry, capacity> entries{};
    int count = 0;
    int writeIndex = 0;
    float agreedHz = 0.0f;
};

} // namespace bt6::dsp
