#pragma once

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

// What the sample editor shows, plays, measures and hands back, computed from the unedited audio and a small edit
// state. Pure functions on the caller's thread; only the two renders allocate.
namespace bt6::ui::qubedit {

enum class FadeShape : std::uint8_t { Smooth = 0, Linear = 1, Exponential = 2 };

enum class ChannelMode : std::uint8_t { AsRecorded = 0, Swapped = 1, Mono = 2 };

inline constexpr double longestFadeMs = 2000.0;
inline constexpr int correctedChannels = 8;

/// One edit of a sample. Two states are equal when every field is, doubles compared exactly.
struct SampleEditState {
    std::int64_t start = 0; ///< frames, first of the trimmed region
    std::int64_t end = 0;   ///< frames, exclusive
    double fadeInMs = 0.0;
    double fadeOutMs = 0.0;
    std::uint8_t fadeShape = 0; ///< `FadeShape`
    double gainDb = 0.0;
    std::uint8_t normalize = 0; ///< to -0.3 dBFS, in place of the gain
    std::uint8_t reverse = 0;
    std::uint8_t removeDc = 0;
    std::uint8_t channelMode = 0; ///< `ChannelMode`

    bool operator==(const SampleEditState&) const = default;

    /// Start within the audio, end after it, fades within 0 .. 2000 ms.
    SampleEditState normalisedFor(std::int64_t frameCount) const;
    /// Only the trim can differ from the unedited sound.
    bool onlyTrims() const;
};

/// Interleaved audio that is read, never changed. A null pointer, no channel or no frame is no audio.
struct AudioView {
    const float* samples = nullptr;
    std::int64_t frameCount = 0;
    std::int32_t numChannels = 0;
    std::int32_t sampleRate = 0;

    bool empty() const { return samples == nullptr || numChannels < 1 || frameCount < 1; }
    float at(std::int64_t frame, std::int32_t channel) const { return samples[frame * numChannels + channel]; }
};

struct Measurement {
    float peak = 0.0f;
    double rms = 0.0;
};

struct FrameRange64 {
    std::int64_t start = 0;
    std::int64_t end = 0;

    bool operator==(const FrameRange64&) const = default;
};

using DcOffsets = std::array<double, correctedChannels>;

/// The mean of each of the first eight channels over the trimmed region while DC removal is on; zeros otherwise.
DcOffsets dcOffsets(const SampleEditState& state, const AudioView& view);

/// Output channel `channel` at `frame` of the unedited audio after reversing, channel handling and DC removal;
/// 0 outside the audio.
float processedSample(const SampleEditState& state, const AudioView& view, const DcOffsets& offsets, std::int64_t frame,
                      std::int32_t channel);

/// Peak and RMS of the processed trimmed region, before gain and fades.
Measurement measure(const SampleEditState& state, const AudioView& view);

/// The gain, or while normalising the factor that brings the region's peak to -0.3 dBFS.
double gainFactor(const SampleEditState& state, const AudioView& view);

/// The gain times both fade curves at frame `index` of a region of `length` frames; 0 outside it.
double fadeWeight(const SampleEditState& state, std::int64_t index, std::int64_t length, std::int32_t sampleRate,
                  double gain);

/// The curve both fades follow, at x in 0 .. 1.
double fadeCurve(std::uint8_t shape, double x);

/// The trimmed region as it will sound: (end - start) × channels values.
std::vector<float> renderTrimmed(const SampleEditState& state, const AudioView& view);

/// The whole audio with the trimmed region replaced by its render; empty when the region does not fit.
std::vector<float> renderFull(const SampleEditState& state, const AudioView& view);

/// From `leadMs` before the first frame where any channel reaches the floor to `tailMs` after the last one; the
/// whole audio when none does.
FrameRange64 silenceBounds(const AudioView& view, double thresholdDb, double leadMs, double tailMs);

/// The nearest frame within `radius` where the channel sum changes sign, the earlier one on a tie; else `frame`.
std::int64_t findZeroCrossing(const AudioView& view, std::int64_t frame, std::int64_t radius);

} // namespace bt6::ui::qubedit
