/*
 * Renders one voice, either by plain interpolation or as an unstretched attack that crossfades
 * into a time-stretched sound. `amplitude` holds the voice's clock: its count of played frames
 * sets the source position and the place of the crossfade. For a stretched span, `feedStretch`
 * must run first, then the stretcher, then `mixStretched`, with the same span length throughout.
 * Only the last of these advances the clock, so both halves see the same frames.
 */
#include "engine/voices/sample/Voice.h"

#include "dsp/math/Rounding.h"

#include <algorithm>
#include <utility>

namespace bt6::engine {
namespace {

// Source frames that the widest kernel reaches on either side of a span.
constexpr int reachBehind = 66, reachAhead = 69;
// The highest pitch ratio for which the source scratch has room.
constexpr int fastestStep = 4;

void addScaled(std::span<float> out, const float* frames, const float* factors) noexcept
{
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] += factors[i] * frames[i];
}

} // namespace

// At 48000 Hz these are 960, 240, 34, 240 and 960 frames. The minimums keep the fades usable at
// very low rates, and `release` relies on `direct` being initialised first.
VoiceTimes::VoiceTimes(double sampleRate) noexcept
    : direct(static_cast<int>(sampleRate * 0.02)), crossfade(std::max(8, dsp::roundHalfUp(sampleRate * 0.005))),
      fadeIn(std::max(8, dsp::roundHalfUp(sampleRate * 0.0007))),
      ramp(std::max(1, static_cast<int>(sampleRate * 0.005))), release(std::max(1, direct))
{}

void VoiceScratch::resize(int spanFrames)
{
    const auto frames = static_cast<std::size_t>(spanFrames);
    factors.resize(frames);
    for (std::size_t channel = 0; channel < 2; ++channel) {
        // A span of 512 frames needs 4 * 512 + 66 + 69 + 1 = 2184 source frames.
        source[channel].resize(fastestStep * frames + reachBehind + reachAhead + 1);
        interpolated[channel].resize(frames);
    }
}

void Voice::start(const VoiceCourse& newCourse, const VoiceAmplitude::Shape& shape,
                  const VoiceTimes& voiceTimes) noexcept
{
    course = newCourse;
    amplitude.start(shape, voiceTimes.ramp);
    directFrames = voiceTimes.direct;
    crossfadeFrames = voiceTimes.crossfade;
    // The stretcher takes over at the source frame that the unstretched sound reaches when the
    // crossfade begins: from position 0 at pitch 1.5, 960 direct frames lead to 1440.
    stretchFed = std::max<std::int64_t>(0, static_cast<std::int64_t>(positionAt(directFrames)));
    stretchFrac = 0.0;
    stretcherPrimed = false;
}

double Voice::positionAt(std::int64_t frame) const noexcept
{
    return course.startPosition + static_cast<double>(frame) * course.pitchRatio;
}

int Voice::framesBefore(std::int64_t frame, int spanFrames) const noexcept
{
    // How many frames of the coming span lie before the given output frame. With 800 frames
    // played, a span of 512 has 160 before frame 960. It depends on the played count, so it must
    // be called before `advance`.
    return static_cast<int>(std::clamp<std::int64_t>(frame - amplitude.framesPlayed(), 0, spanFrames));
}

std::int64_t Voice::earliestNeededFrame() const noexcept
{
    const auto direct = static_cast<std::int64_t>(positionAt(amplitude.framesPlayed())) - reachBehind;
    if (stretcher == nullptr)
        return direct;
    // Until the crossfade is over, both the interpolator and the stretcher read the sample, so the
    // earlier of the two positions counts.
    return amplitude.framesPlayed() < directFrames + crossfadeFrames ? std::min(direct, stretchFed) : stretchFed;
}

bool Voice::interpolate(SampleReader& reader, VoiceScratch& scratch, double position, ChannelPair& out,
                        int frames) const noexcept
{
    const std::int64_t first = std::max<std::int64_t>(0, static_cast<std::int64_t>(position) - reachBehind);
    const std::int64_t end =
        std::min(reader.frames(), static_cast<std::int64_t>(position + frames * course.pitchRatio) + reachAhead);
    // No source frame is within the kernel's reach, as happens once the voice has run past the
    // sample's end.
    if (first >= end)
        return false;
    readInterpolated(*course.kernel, reader.view(first, end, scratch.source), position - static_cast<double>(first),
                     course.pitchRatio, out[0].data(), out[1].data(), frames);
    return true;
}

void Voice::renderSamples(SampleReader& reader, VoiceScratch& scratch, std::span<float> left,
                          std::span<float> right) noexcept
{
    // The position and the mute state belong to the span's first frame, so they are read before
    // `advance` moves on. A muted voice still advances and stays in time, but reads no audio.
    const double position = positionAt(amplitude.framesPlayed());
    const bool muted = amplitude.isMuted();
    const int frames = amplitude.advance({scratch.factors.data(), left.size()});
    if (muted)
        return;
    if (!interpolate(reader, scratch, position, scratch.interpolated, frames)) {
        amplitude.stop();
        return;
    }
    addScaled(left.first(frames), scratch.interpolated[0].data(), scratch.factors.data());
    addScaled(right.first(frames), scratch.interpolated[1].data(), scratch.factors.data());
}

void Voice::feedStretch(SampleReader& reader, VoiceScratch& scratch, int frames) noexcept
{
    // The unstretched sound is needed to the end of the crossfade, not just to its beginning,
    // because the two overlap there.
    const int unstretched = framesBefore(directFrames + crossfadeFrames, frames);
    if (unstretched > 0 &&
        !interpolate(reader, scratch, positionAt(amplitude.framesPlayed()), stretcher->scratch, unstretched)) {
        amplitude.stop();
        return;
    }

    auto& request = stretcher->request;
    request = {.outputCount = frames - framesBefore(directFrames, frames)};
    if (request.outputCount == 0)
        return;
    // Only the first request seeks, and it brings the pre-roll as extra input ahead of the regular
    // frames.
    request.seekPending = !std::exchange(stretcherPrimed, true);
    request.inputStart = request.seekPending ? stretcher->preRollLength() : 0;
    // The fraction carries over so that rounding does not add up to drift. For 512 output frames
    // at speed 0.9, 460.8 frames are owed: 460 are fed now and 0.8 is added to the next request.
    const double owed = request.outputCount * course.speedRatio + stretchFrac;
    request.inputCount = static_cast<int>(owed);
    stretchFrac = owed - request.inputCount;

    auto& [left, right] = stretcher->inputs;
    const std::size_t count = std::min(static_cast<std::size_t>(request.inputStart + request.inputCount), left.size());
    reader.copy(stretchFed, {left.data(), count}, {right.data(), count});
    stretchFed += request.inputStart + request.inputCount;
}

void Voice::mixStretched(VoiceScratch& scratch, std::span<float> left, std::span<float> right) noexcept
{
    const auto spanFrames = static_cast<int>(left.size());
    const int stretchedFrom = framesBefore(directFrames, spanFrames);
    const int handedOver = framesBefore(directFrames + crossfadeFrames, spanFrames);
    // The crossfade's start as an index into this span, negative if it began in an earlier one.
    // With 1024 frames played and 960 direct, it is -64, so the fade resumes at its frame 64.
    const std::int64_t fadeOrigin = directFrames - amplitude.framesPlayed();
    const int frames = amplitude.advance({scratch.factors.data(), left.size()});

    for (std::size_t channel = 0; channel < 2; ++channel) {
        // The direct frames are in place already.
        float* mixed = stretcher->scratch[channel].data();
        const float* stretched = stretcher->outputs[channel].data();
        // The stretcher's output starts at the end of the direct part, so its index lags the
        // span's by `stretchedFrom`.
        for (int i = stretchedFrom; i < handedOver; ++i)
            mixed[i] += fadeInWeight(i - fadeOrigin, crossfadeFrames) * (stretched[i - stretchedFrom] - mixed[i]);
        std::copy_n(stretched + handedOver - stretchedFrom, spanFrames - handedOver, mixed + handedOver);
        addScaled((channel == 0 ? left : right).first(frames), mixed, scratch.factors.data());
    }
}

} // namespace bt6::engine
