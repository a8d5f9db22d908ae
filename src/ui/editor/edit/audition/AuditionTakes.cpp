/*
 * Prepares the audio of one auditioned hit as plain functions on interleaved buffers, with no
 * state between calls. A sample is first moved to its start offset, then blended with the
 * recording into stereo, and last cut where only silence follows. Shifting keeps the input's rate,
 * and blending resamples nothing, so both takes must already share one rate.
 */
#include "ui/editor/edit/audition/AuditionTakes.h"

#include "dsp/mix/BlendMixer.h"
#include "dsp/resample/InterpKernel.h"
#include "sources/readers/ReadFrames.h"

#include <cmath>
#include <numbers>

namespace bt6::ui::editor {
namespace {

constexpr double fadeInSeconds = 0.0007;
constexpr double leastFadeInFrames = 8.0;

// A ratio of mean squares, thus of power: 10 to the power of -4.8 is 48 dB down.
constexpr double silenceBelowPeak = 1.584893192461114e-5;
// Also a mean square; it matches a steady amplitude of 0.0001.
constexpr double silenceFloor = 1.0e-8;

constexpr bool isMonoOrStereo(int channels) noexcept
{
    return channels == 1 || channels == 2;
}

/// A mono take feeds both sides.
stream::Channels toStereo(std::span<const float> take, int channels, std::size_t frames, float gain)
{
    stream::Channels sides(2, std::vector<float>(frames));
    const auto stride = static_cast<std::size_t>(channels);
    // Frames past the end of the take stay at zero, so the shorter take ends in silence. The test
    // for an empty take matters with a channel count of 0: the stride is then 0 and the bound
    // alone would never end the loop.
    for (std::size_t frame = 0; (frame + 1) * stride <= take.size() && !take.empty(); ++frame) {
        sides[0][frame] = gain * take[frame * stride];
        sides[1][frame] = gain * take[frame * stride + (stride > 1 ? 1 : 0)];
    }
    return sides;
}

/// The mean square of the louder side.
double energyOf(std::span<const float> stereo) noexcept
{
    // Needs at least one whole frame, since the sums are divided by the frame count.
    double sums[2]{};
    for (std::size_t i = 0; i < stereo.size(); ++i)
        sums[i % 2] += double{stereo[i]} * stereo[i];
    return std::max(sums[0], sums[1]) / static_cast<double>(stereo.size() / 2);
}

} // namespace

std::vector<float> shiftTake(std::span<const float> input, int channels, int sourceRate, int offset, float fraction,
                             int targetRate)
{
    if (!isMonoOrStereo(channels) || sourceRate <= 0 || targetRate <= 0 || !std::isfinite(fraction) ||
        std::ssize(input) % channels != 0)
        return {};
    // Nothing to move: the input comes back as it is, without a fade.
    if (offset < 1 && fraction == 0.0f)
        return {input.begin(), input.end()};

    // Source frames for each target frame. With a source at 48000, a target of 96000, offset 200
    // and fraction 0.5, the start is 100 and the first position read is 99.75.
    const double ratio = static_cast<double>(sourceRate) / targetRate;
    const auto frames = static_cast<double>(std::ssize(input) / channels);
    const double start = std::max(offset, 0) * ratio;
    const double firstPosition = start - fraction * ratio;
    if (start >= frames || firstPosition >= frames)
        return {};

    // The fade is sized at the target rate, then converted to source frames. 48000 gives 34
    // frames, while 8000 would give 6 and is raised to 8. A take that starts at its own beginning
    // gets no fade, which keeps its attack.
    const double fadeAtTarget = std::max(std::floor(targetRate * fadeInSeconds + 0.5), leastFadeInFrames);
    const double fade = offset < 1 ? 0.0 : std::max(std::round(fadeAtTarget * ratio), 1.0);

    auto sides = stream::deinterleave(input, static_cast<std::size_t>(channels));
    for (auto& side : sides) {
        std::vector<float> shifted(static_cast<std::size_t>(std::ceil(frames - start)));
        for (int j = 0; j < std::ssize(shifted) && firstPosition + j < frames; ++j) {
            // Half a cosine wave; dividing by fade + 1 keeps the first gain above 0 and the last
            // one below 1.
            const double gain = j < fade ? 0.5 - 0.5 * std::cos((j + 1) / (fade + 1) * std::numbers::pi) : 1.0;
            shifted[static_cast<std::size_t>(j)] =
                static_cast<float>(gain * dsp::interpolateAt(side, firstPosition + j));
        }
        side = std::move(shifted);
    }
    return stream::interleave(sides);
}

std::vector<float> mixAuditionTakes(std::span<const float> recorded, std::span<const float> replacement,
                                    int replacementChannels, float blend, float replacementGain, int recordedChannels)
{
    // A take that would not be heard is dropped before the length is worked out, so it cannot
    // lengthen the result.
    if (blend >= 1.0f || !isMonoOrStereo(recordedChannels))
        recorded = {};
    if (blend <= 0.0f || replacementChannels < 1)
        replacement = {};

    const auto frames = static_cast<std::size_t>(std::max(std::ssize(recorded) / std::max(recordedChannels, 1),
                                                          std::ssize(replacement) / std::max(replacementChannels, 1)));
    const auto original = toStereo(recorded, recordedChannels, frames, 1.0f);
    auto mixed = toStereo(replacement, replacementChannels, frames, replacementGain);
    engine::BlendMixer{std::clamp(blend, 0.0f, 1.0f)}.mix(original[0], original[1], mixed[0], mixed[1]);
    return stream::interleave(mixed);
}

void trimTrailingSilence(std::vector<float>& clip, int rate)
{
    if (rate <= 0 || clip.empty() || clip.size() % 2 != 0)
        return;

    const std::size_t frames = clip.size() / 2;
    // Windows of 10 ms, 480 frames at 48000; the last one may be shorter.
    const auto window = static_cast<std::size_t>(std::max(rate / 100, 1));
    std::vector<double> energies;
    for (std::size_t first = 0; first < frames; first += window)
        energies.push_back(energyOf(std::span(clip).subspan(2 * first, 2 * std::min(window, frames - first))));

    const double threshold = std::max(std::ranges::max(energies) * silenceBelowPeak, silenceFloor);
    // Only windows at the end are dropped, so a quiet gap between louder parts survives. The
    // negated test also drops an energy that is NaN.
    while (!energies.empty() && !(energies.back() > threshold))
        energies.pop_back();
    if (energies.empty())
        return clip.clear();

    const std::size_t end = std::min(energies.size() * window, frames);
    const auto leastWorthCutting = static_cast<std::size_t>(std::max(rate / 25, 1));
    // A silent tail under 40 ms is left in place. Otherwise 10 ms are kept past the last loud
    // window for the fade: at 48000, a clip of 48000 frames that is loud up to 24000 is cut to
    // 24480.
    if (frames - end >= leastWorthCutting)
        clip.resize(2 * std::min(end + static_cast<std::size_t>(auditionFadeFrames(rate)), frames));
    fadeOutTail(clip, auditionFadeFrames(rate), 2);
}

void fadeOutTail(std::span<float> buffer, std::int64_t fadeFrames, int channels) noexcept
{
    if (!isMonoOrStereo(channels))
        return;

    const std::int64_t frames = std::ssize(buffer) / channels;
    // A buffer shorter than the fade is faded over its whole length.
    const auto length = std::min(frames, fadeFrames);
    for (std::int64_t fromEnd = 0; fromEnd < length; ++fromEnd)
        for (auto& sample : buffer.subspan((frames - 1 - fromEnd) * channels, channels))
            sample *= static_cast<float>(fromEnd) / static_cast<float>(length);
}

} // namespace bt6::ui::editor
