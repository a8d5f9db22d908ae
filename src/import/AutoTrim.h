#pragma once

#include <cstdint>
#include <span>

namespace bt6::lib::trim {

/// In dB below full scale.
struct Thresholds {
    int startDb = -60;
    int endDb = -90;

    bool operator==(const Thresholds&) const = default;
};

/// Whether imports skip the silence around a sound. The audio itself is never cut: only its playback region is.
struct AutoTrim {
    bool enabled = true;
    Thresholds thresholds;

    bool operator==(const AutoTrim&) const = default;
};

/// The user's choice, for the whole process. Not the audio thread.
AutoTrim autoTrimSettings();
void setAutoTrimSettings(const AutoTrim& settings);

struct FrameRange {
    std::uint64_t first = 0;
    std::uint64_t end = 0;

    bool operator==(const FrameRange&) const = default;
};

/// From the first frame that reaches the start threshold to `tailMs` after the last one above the end threshold.
/// Audio that never reaches the start threshold is left whole.
FrameRange findAudibleRange(std::span<const float> interleaved, int channels, int sampleRate,
                            const Thresholds& thresholds, int tailMs = 10);

} // namespace bt6::lib::trim
