/*
 * Fits a clip to its player: converts the sample rate one channel at a time, and cuts overlong
 * audio to whole frames with a short fade.
 */
#include "sources/preview/PreviewClip.h"

#include "dsp/resample/Resampler.h"
#include "sources/readers/ReadFrames.h"

#include <algorithm>

namespace bt6::lib {

std::vector<float> resampleClip(std::span<const float> samples, int channels, int fromRate, int toRate)
{
    if (channels < 1 || fromRate < 1 || toRate < 1 || fromRate == toRate)
        return {samples.begin(), samples.end()};
    auto planes = stream::deinterleave(samples, static_cast<std::size_t>(channels));
    for (auto& plane : planes)
        plane = dsp::resampleBuffer(plane, fromRate, toRate);
    return stream::interleave(planes);
}

void capClipLength(PreviewClip& clip)
{
    constexpr double fadeSeconds = 0.02;
    if (clip.channels < 1 || clip.samples.size() <= mostClipValues)
        return;

    const auto channels = static_cast<std::size_t>(clip.channels);
    const std::size_t frames = mostClipValues / channels;
    clip.samples.resize(frames * channels);

    const std::size_t fadeFrames = std::min(static_cast<std::size_t>(clip.rate * fadeSeconds), frames);
    const auto fading = std::span(clip.samples).last(fadeFrames * channels);
    // The gain falls in equal steps and stays above zero: at 44100 Hz the last 882 frames go from
    // 882/883 down to 1/883. Dividing i by the channels gives the values of one frame the same
    // factor.
    for (std::size_t i = 0; i < fading.size(); ++i)
        fading[i] *= static_cast<float>(fadeFrames - i / channels) / static_cast<float>(fadeFrames + 1);
}

} // namespace bt6::lib
