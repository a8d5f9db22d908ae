/*
 * Turns gains, envelope, start fade and release into one factor per frame, and decides when a
 * voice ends. `advance` steps frame by frame while anything is changing, then fills the rest with
 * a constant. A voice is active while `count` is below `length`, so stopping it just sets the
 * length to 0.
 */
#include "engine/voices/sample/VoiceAmplitude.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace bt6::engine {
namespace {

float usableGain(float value) noexcept
{
    return std::isfinite(value) && value > 0.0f ? value : 0.0f;
}

} // namespace

float VoiceEnvelope::at(std::int64_t frame) const noexcept
{
    // An attack of 4 frames gives 0.25, 0.5, 0.75 and 1, and a release of 4 gives 0.75, 0.5, 0.25
    // and 0. An attack of 0 skips this branch and its division.
    if (frame < attack)
        return static_cast<float>(frame + 1) / static_cast<float>(attack);
    return frame < attack + hold ? 1.0f : static_cast<float>(length() - frame - 1) / static_cast<float>(release);
}

float fadeInWeight(std::int64_t frame, int fadeFrames) noexcept
{
    // Three fade frames give progress 1/4, 1/2 and 3/4, hence weights of about 0.15, 0.5 and 0.85.
    const float progress = static_cast<float>(frame + 1) / static_cast<float>(fadeFrames + 1);
    return 0.5f - 0.5f * std::cos(std::numbers::pi_v<float> * progress);
}

void VoiceAmplitude::start(const Shape& shape, int rampFrames) noexcept
{
    *this = {};
    gain.snapTo(shape.gain);
    gain.setLength(rampFrames);
    layerGain.snapTo(usableGain(shape.layerGain));
    layerGain.setLength(rampFrames);
    envelope = shape.envelope;
    fadeInFrames = shape.fadeInFrames;
    // The envelope can only shorten the voice, so `at` is not asked for frames beyond its end.
    length = envelope ? std::min(shape.length, envelope->length()) : shape.length;
}

void VoiceAmplitude::setLayerGain(float value) noexcept
{
    layerGain.setTarget(usableGain(value));
}

void VoiceAmplitude::release(int frames) noexcept
{
    // A voice already faded to half level gets through a new release in half the time.
    releaseStep = 1.0f / static_cast<float>(std::max(frames, 1));
}

float VoiceAmplitude::current() const noexcept
{
    if (!isActive())
        return 0.0f;
    return level * gain.current() * layerGain.current() * (envelope ? envelope->at(count) : 1.0f);
}

bool VoiceAmplitude::isSteady() const noexcept
{
    // An envelope rules this out for the voice's whole life, even during its hold.
    return !gain.isMoving() && !layerGain.isMoving() && !isReleasing() && !envelope && count >= fadeInFrames;
}

int VoiceAmplitude::advance(std::span<float> factors) noexcept
{
    int done = 0;
    for (; done < std::ssize(factors) && isActive() && !isSteady(); ++done) {
        factors[done] = current() * (count < fadeInFrames ? fadeInWeight(count, fadeInFrames) : 1.0f);
        ++count;
        gain.next();
        layerGain.next();
        if ((level -= releaseStep) <= 0.0f)
            stop();
    }

    // After a stop, `length - count` is zero or negative and nothing is filled. Factors beyond the
    // returned number are left unwritten.
    const auto steady = static_cast<int>(std::clamp<std::int64_t>(length - count, 0, std::ssize(factors) - done));
    std::fill_n(factors.begin() + done, steady, current());
    count += steady;
    return done + steady;
}

} // namespace bt6::engine
