/*
 * Computes the sound of an edit directly from the unedited audio, so nothing has to be undone in
 * the samples themselves. For a render, the DC offsets and the gain are worked out once for the
 * region, then each output value is a processed sample times a fade weight. Reversing, channel
 * handling and DC removal come before the measurement, while gain and fades come after it, so that
 * normalising can measure the region without depending on its own result. The search functions at
 * the end look at the raw audio and ignore the edit state.
 */
#include "ui/qubedit/sample/SampleEditRendering.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace bt6::ui::qubedit {
namespace {

constexpr double normalizedPeak = 0.9660508789898133; // 10^-0.015, -0.3 dBFS
// At or below this peak a region counts as silent, and normalising is skipped rather than dividing
// by almost nothing.
constexpr double silentPeak = 1e-9;

} // namespace

// The end is worked out from the corrected start, so the order matters. In 1000 frames, 1200 ..
// 1500 becomes 999 .. 1000, and 400 .. 300 becomes 400 .. 401. The gain is not limited here.
SampleEditState SampleEditState::normalisedFor(std::int64_t frameCount) const
{
    SampleEditState out = *this;
    out.start = start < 0 ? 0 : std::min(start, std::max<std::int64_t>(frameCount - 1, 0));
    out.end = end < out.start + 1 ? out.start + 1 : std::min(end, frameCount);
    out.fadeInMs = std::clamp(fadeInMs, 0.0, longestFadeMs);
    out.fadeOutMs = std::clamp(fadeOutMs, 0.0, longestFadeMs);
    return out;
}

// The fade shape is left out on purpose: with both fade lengths at zero it changes no sample.
bool SampleEditState::onlyTrims() const
{
    return fadeInMs == 0.0 && fadeOutMs == 0.0 && gainDb == 0.0 && normalize == 0 && reverse == 0 && removeDc == 0 &&
           channelMode == 0;
}

// Measures the source channels before any swap or mono sum, over the part of the region that lies
// inside the audio. Channels past the eighth get no correction.
DcOffsets dcOffsets(const SampleEditState& state, const AudioView& view)
{
    DcOffsets offsets{};
    if (state.removeDc == 0 || view.empty())
        return offsets;
    const std::int64_t first = std::max<std::int64_t>(state.start, 0);
    const std::int64_t end = std::min(state.end, view.frameCount);
    if (first >= end)
        return offsets;
    const int channels = std::min(std::max(view.numChannels, 1), correctedChannels);
    for (int c = 0; c < channels; ++c) {
        double sum = 0.0;
        for (std::int64_t f = first; f < end; ++f)
            sum += view.at(f, c);
        offsets[static_cast<std::size_t>(c)] = sum / static_cast<double>(end - first);
    }
    return offsets;
}

// Maps an output position back to a source position. Frames outside the trimmed region are not
// mirrored, but channel handling and DC removal still apply to them.
float processedSample(const SampleEditState& state, const AudioView& view, const DcOffsets& offsets, std::int64_t frame,
                      std::int32_t channel)
{
    if (view.empty() || frame < 0 || frame >= view.frameCount)
        return 0.0f;
    std::int64_t source = frame;
    // With a region of 100 .. 200, frame 100 reads frame 199 and frame 199 reads frame 100. The -1
    // is there because the end is exclusive.
    if (state.reverse != 0 && frame >= state.start && frame < state.end)
        source = state.start + state.end - frame - 1;
    // A region that reaches past the audio can mirror a valid frame to a missing one: with 0 ..
    // 1200 in 1000 frames, frame 0 maps to 1199 and is held at 999.
    source = std::clamp<std::int64_t>(source, 0, view.frameCount - 1);
    const auto offsetOf = [&](std::int32_t c) {
        return c < correctedChannels ? offsets[static_cast<std::size_t>(c)] : 0.0;
    };
    const std::int32_t channels = view.numChannels;
    if (state.channelMode == static_cast<std::uint8_t>(ChannelMode::Mono) && channels >= 2) {
        double sum = 0.0;
        for (std::int32_t c = 0; c < channels; ++c)
            sum += view.at(source, c) - offsetOf(c);
        return static_cast<float>(sum / channels);
    }
    // A channel beyond the last one reads the last one. A swap exchanges the first two channels
    // and leaves higher ones in place; the offset below belongs to the source channel, as it was
    // measured there.
    std::int32_t from = std::min(channel, channels - 1);
    if (state.channelMode == static_cast<std::uint8_t>(ChannelMode::Swapped) && channels >= 2 && from < 2)
        from = 1 - from;
    return static_cast<float>(view.at(source, from) - offsetOf(from));
}

// Takes one peak and one RMS across all channels together, so normalising keeps the balance
// between them.
Measurement measure(const SampleEditState& state, const AudioView& view)
{
    const std::int64_t first = std::max<std::int64_t>(state.start, 0);
    const std::int64_t end = std::min(state.end, view.frameCount);
    if (view.empty() || first >= end)
        return {};
    const DcOffsets offsets = dcOffsets(state, view);
    Measurement result;
    double squares = 0.0;
    for (std::int64_t f = first; f < end; ++f)
        for (std::int32_t c = 0; c < view.numChannels; ++c) {
            const float v = processedSample(state, view, offsets, f, c);
            result.peak = std::max(result.peak, std::fabs(v));
            squares += static_cast<double>(v) * v;
        }
    result.rms = std::sqrt(squares / (static_cast<double>(end - first) * view.numChannels));
    return result;
}

// While normalising, gainDb is ignored unless the region is silent. A peak of 0.5 gives a factor
// of about 1.93; without normalising, 6 dB gives about 2.0.
double gainFactor(const SampleEditState& state, const AudioView& view)
{
    if (state.normalize != 0) {
        const float peak = measure(state, view).peak;
        if (peak > silentPeak)
            return normalizedPeak / peak;
    }
    return std::pow(10.0, state.gainDb / 20.0);
}

// At x = 0.25 linear gives 0.25, exponential 0.0625 and smooth about 0.146. An unknown shape value
// ends up at the smooth curve.
double fadeCurve(std::uint8_t shape, double x)
{
    x = std::clamp(x, 0.0, 1.0);
    switch (static_cast<FadeShape>(shape)) {
    case FadeShape::Linear: return x;
    case FadeShape::Exponential: return x * x;
    case FadeShape::Smooth: break;
    }
    return 0.5 - 0.5 * std::cos(std::numbers::pi * x);
}

double fadeWeight(const SampleEditState& state, std::int64_t index, std::int64_t length, std::int32_t sampleRate,
                  double gain)
{
    if (index < 0 || index >= length)
        return 0.0;
    // Each fade may take at most half of the region, so the two never overlap. A region of one
    // frame gets no fade.
    const std::int64_t half = length / 2;
    const std::int64_t fadeIn = std::min<std::int64_t>(std::llround(state.fadeInMs * 0.001 * sampleRate), half);
    const std::int64_t fadeOut = std::min<std::int64_t>(std::llround(state.fadeOutMs * 0.001 * sampleRate), half);
    double weight = gain;
    // Adding 1 on both sides keeps the edge frame above zero and leaves full level to the first
    // frame after the fade. A linear fade-in of three frames gives 0.25, 0.5, 0.75, and the
    // fade-out mirrors it.
    if (index < fadeIn)
        weight *= fadeCurve(state.fadeShape, static_cast<double>(index + 1) / static_cast<double>(fadeIn + 1));
    if (length - index - 1 < fadeOut)
        weight *= fadeCurve(state.fadeShape, static_cast<double>(length - index) / static_cast<double>(fadeOut + 1));
    return weight;
}

// Rejects a region that does not fit instead of clamping it. Fades follow the output position, so
// on a reversed sample the fade-in still shapes what is heard first.
std::vector<float> renderTrimmed(const SampleEditState& state, const AudioView& view)
{
    if (view.empty() || state.start < 0 || state.start >= state.end || state.end > view.frameCount)
        return {};
    const std::int64_t length = state.end - state.start;
    const DcOffsets offsets = dcOffsets(state, view);
    const double gain = gainFactor(state, view);
    const auto channels = static_cast<std::size_t>(view.numChannels);
    std::vector<float> out(static_cast<std::size_t>(length) * channels);
    for (std::int64_t i = 0; i < length; ++i) {
        const double weight = fadeWeight(state, i, length, view.sampleRate, gain);
        for (std::int32_t c = 0; c < view.numChannels; ++c)
            out[static_cast<std::size_t>(i) * channels + static_cast<std::size_t>(c)] =
                static_cast<float>(processedSample(state, view, offsets, state.start + i, c) * weight);
    }
    return out;
}

std::vector<float> renderFull(const SampleEditState& state, const AudioView& view)
{
    if (view.empty() || !(0 <= state.start && state.start < state.end && state.end <= view.frameCount))
        return {};
    const auto channels = static_cast<std::size_t>(view.numChannels);
    std::vector<float> out(view.samples, view.samples + static_cast<std::size_t>(view.frameCount) * channels);
    const std::vector<float> region = renderTrimmed(state, view);
    // The render has exactly the region's length, so the copy stays inside out and the audio on
    // both sides keeps its values.
    std::copy(region.begin(), region.end(), out.begin() + static_cast<std::ptrdiff_t>(state.start * view.numChannels));
    return out;
}

// Finds the first and last frame in which a channel reaches the threshold; -60 dB is a level of
// 0.001. With loud frames 1000 to 5000 at 44100 Hz, no lead and a 10 ms tail, the result is 1000
// .. 5442.
FrameRange64 silenceBounds(const AudioView& view, double thresholdDb, double leadMs, double tailMs)
{
    if (view.empty())
        return {0, std::max<std::int64_t>(view.frameCount, 0)};
    const auto level = static_cast<float>(std::pow(10.0, thresholdDb / 20.0));
    std::int64_t first = -1, last = -1;
    for (std::int64_t f = 0; f < view.frameCount; ++f)
        for (std::int32_t c = 0; c < view.numChannels; ++c)
            if (std::fabs(view.at(f, c)) >= level) {
                if (first < 0)
                    first = f;
                last = f;
                // One loud channel settles the frame, so the others need no look.
                break;
            }
    if (first < 0)
        return {0, view.frameCount};
    FrameRange64 bounds;
    bounds.start = std::max<std::int64_t>(first - std::llround(view.sampleRate * leadMs * 0.001), 0);
    bounds.end = std::min<std::int64_t>(last + 1 + std::llround(tailMs * 0.001 * view.sampleRate), view.frameCount);
    // A negative lead or tail could cross the bounds over, so the range is widened to one frame.
    if (bounds.start >= bounds.end)
        bounds.end = std::min(bounds.start + 1, view.frameCount);
    return bounds;
}

// Searches outwards one frame at a time, starting with the frame itself. It sums the channels
// because a trim edge has to suit them all at once.
std::int64_t findZeroCrossing(const AudioView& view, std::int64_t frame, std::int64_t radius)
{
    if (view.samples == nullptr || view.numChannels < 1 || view.frameCount < 2)
        return frame;
    const auto sumAt = [&](std::int64_t f) {
        double sum = 0.0;
        for (std::int32_t c = 0; c < view.numChannels; ++c)
            sum += view.at(f, c);
        return sum;
    };
    const auto crosses = [&](std::int64_t v) {
        // Zero counts with the negative side. In -0.2, 0.0, 0.3 the crossing is at the third
        // frame, and a run of zeros has none inside it.
        return v > 0 && v < view.frameCount && ((sumAt(v - 1) <= 0.0) != (sumAt(v) <= 0.0));
    };
    for (std::int64_t d = 0; d <= radius; ++d) {
        if (crosses(frame - d))
            return frame - d;
        if (crosses(frame + d))
            return frame + d;
    }
    return frame;
}

} // namespace bt6::ui::qubedit
