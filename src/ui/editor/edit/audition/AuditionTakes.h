#pragma once

#include <cstdint>
#include <span>
#include <vector>

// The audio work of auditioning one hit. All buffers are interleaved, with one or two channels.

namespace bt6::ui::editor {

/// A sample as a voice starts it: `offset` frames in, with a short fade, and delayed by `fraction` of a frame.
/// Both count frames at `targetRate`. Empty when nothing is left or an argument makes no sense.
std::vector<float> shiftTake(std::span<const float> input, int channels, int sourceRate, int offset, float fraction,
                             int targetRate);

/// The stereo blend of the two, as long as the longer of those that are heard.
std::vector<float> mixAuditionTakes(std::span<const float> recorded, std::span<const float> replacement,
                                    int replacementChannels, float blend, float replacementGain, int recordedChannels);

/// Cuts a stereo clip where it has fallen 48 dB below its peak for good, and fades its end.
void trimTrailingSilence(std::vector<float>& clip, int rate);

/// Linear; the last frame is silent.
void fadeOutTail(std::span<float> buffer, std::int64_t fadeFrames, int channels) noexcept;

/// The length of the fades: 10 ms.
constexpr std::int64_t auditionFadeFrames(int rate) noexcept
{
    return (rate + 50) / 100;
}

} // namespace bt6::ui::editor
