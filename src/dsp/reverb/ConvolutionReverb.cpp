/*
 * Mixes a dry stereo signal with its convolution by a loaded impulse. The loading thread keeps the
 * raw impulse, and rebuild cuts it, scales it and hands it to the convolver. The audio thread runs
 * renderWet, which sends the input through the pre-delay and the convolver and blends the result
 * under two gain ramps. The atomic failed flag carries trouble from loading to renderWet, which
 * turns it into a fade-out or a fresh start. prepare must come first, since it sizes the buffers.
 */
#include "dsp/reverb/ConvolutionReverb.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace bt6::reverb {
namespace {

constexpr double lengthLimitSeconds = 12.0;
constexpr float shortestSizeSeconds = 0.25f;
constexpr std::size_t cutFadeSamples = 256;
constexpr float gainRampSeconds = 0.015f;

struct Gains {
    float wet, dry;
};

Gains reverbGains(float mix) noexcept
{
    // At 0.25 this gives wet 0.3 and dry 1; at 0.75 it gives wet 0.6 and dry 0.5.
    return {0.6f * std::min(2.0f * mix, 1.0f), mix <= 0.5f ? 1.0f : 1.0f - 2.0f * (mix - 0.5f)};
}

Gains manualGains(float mix) noexcept
{
    const float dry = 1.0f - 0.4f * mix;
    // At 1 both gains are 0.6; at 0.5 dry is 0.8 and wet 0.4.
    return {mix * dry, dry};
}

void fadeOut(std::span<float> samples) noexcept
{
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] *= static_cast<float>(samples.size() - i) / static_cast<float>(samples.size());
}

void copyUnlessSame(std::span<const float> from, std::span<float> to) noexcept
{
    if (from.data() != to.data())
        std::ranges::copy(from, to.begin());
}

} // namespace

void ConvolutionReverb::prepare(double rate, double maxSeconds, int phase)
{
    sampleRate = rate;
    maxLength = static_cast<std::size_t>(std::ceil(std::max(0.0, rate * maxSeconds)));
    engine.init(maxLength, phase);
    for (std::size_t channel = 0; channel < 2; ++channel) {
        raw[channel].allocate(maxLength);
        used[channel].allocate(maxLength);
        delayed[channel].resize(chunkSamples);
        wet[channel].resize(chunkSamples);
    }
    impulseLength = 0;
    impulseCommitFailed = false;
    failed = false;
    usable = true;
    // Set without updateActive, because reset below clears the engine and the pre-delay anyway. It
    // has to precede updateGains, which reads it, and reset then snaps the ramps to the targets
    // chosen there.
    active = enabled && isPrepared();

    preDelay.prepare(std::max(0.0, rate));
    for (dsp::LinearRamp* ramp : {&wetGain, &dryGain})
        ramp->setLength(static_cast<int>(std::lround(rate * gainRampSeconds)));
    updateGains();
    reset();
}

void ConvolutionReverb::loadImpulse(std::span<const float> left, std::span<const float> right) noexcept
{
    if (!isPrepared())
        return;
    const std::size_t length = std::min(maxLength, std::max(left.size(), right.size()));
    impulseCommitFailed = !raw[0].commit(length) || !raw[1].commit(length);
    impulseLength = impulseCommitFailed ? 0 : length;
    if (impulseCommitFailed) {
        noteFailure();
        return;
    }
    for (std::size_t channel = 0; channel < 2; ++channel) {
        const auto source = channel == 0 ? left : right;
        float* padding = std::copy_n(source.begin(), std::min(source.size(), length), raw[channel].data());
        std::fill(padding, raw[channel].data() + length, 0.0f);
    }
    rebuild();
}

void ConvolutionReverb::setSize(float fraction) noexcept
{
    if (std::exchange(size, fraction) != fraction && isPrepared())
        rebuild();
}

std::size_t ConvolutionReverb::usedLength(std::size_t available) const noexcept
{
    if (available == 0)
        return 0;
    const double seconds = static_cast<double>(available) / sampleRate;
    const double shortestPercent = shortestSizeSeconds / seconds * 100.0;
    const double sizePercent = std::clamp(size, 0.0f, 1.0f) * 100.0f;
    // Whole percent, rounded down. For 144000 samples at 48 kHz and size 0, 0.25 s is 8.33
    // percent, so 8 percent or 11520 samples remain. An impulse shorter than 0.25 s is kept whole.
    const auto percent = static_cast<std::size_t>(std::min(std::max(shortestPercent, sizePercent), 100.0));
    return available * percent / 100;
}

void ConvolutionReverb::rebuild() noexcept
{
    const auto limit = static_cast<std::size_t>(std::ceil(lengthLimitSeconds * sampleRate));
    const std::size_t available = std::min(impulseLength, limit);
    const std::size_t length = usedLength(available);
    if (!used[0].commit(length) || !used[1].commit(length)) {
        noteFailure();
        return;
    }

    for (std::size_t channel = 0; channel < 2; ++channel) {
        const std::span samples(used[channel].data(), length);
        std::transform(raw[channel].data(), raw[channel].data() + length, samples.begin(),
                       [](float sample) { return sample * impulseGain; });
        // A cut made by the size setting would otherwise end the impulse abruptly.
        if (length < available && length > cutFadeSamples)
            fadeOut(samples.last(cutFadeSamples));
    }

    const bool loaded = engine.load({used[0].data(), length}, {used[1].data(), length});
    // The convolver keeps its own spectra: the scaled copy is not read again until the next rebuild.
    for (core::CommittedBlock& channel : used)
        channel.decommit();
    // After a failed load, setSize can still rebuild from length 0 and succeed, but that silence
    // is not the wanted impulse. impulseCommitFailed therefore keeps failed set until loadImpulse
    // gets its memory.
    if (!loaded)
        noteFailure();
    else if (!impulseCommitFailed)
        failed = false;
}

void ConvolutionReverb::noteFailure() noexcept
{
    ++failures;
    failed = true;
}

void ConvolutionReverb::reset() noexcept
{
    engine.reset();
    preDelay.reset();
    wetGain.snapTo(wetGain.target());
    dryGain.snapTo(dryGain.target());
}

void ConvolutionReverb::setEnabled(bool on) noexcept
{
    enabled = on;
    updateActive();
}

void ConvolutionReverb::setMix(float amount) noexcept
{
    mix = std::clamp(amount, 0.0f, 1.0f);
    updateGains();
}

void ConvolutionReverb::setManualMix(float amount) noexcept
{
    manualMix = std::clamp(amount, 0.0f, 1.0f);
    updateGains();
}

void ConvolutionReverb::updateActive() noexcept
{
    const bool wanted = enabled && usable && isPrepared();
    // Only switching on clears the old tail. Switching off leaves it, because renderWet goes on
    // convolving until the ramps have reached dry.
    if (wanted && !active) {
        engine.reset();
        preDelay.reset();
    }
    active = wanted;
    updateGains();
}

void ConvolutionReverb::updateGains() noexcept
{
    // Once setManualMix has been called, manualMix holds a value and outranks mix. The inactive
    // targets 0 and 1 are the ones isDry waits for.
    const Gains gains = !active ? Gains{0.0f, 1.0f} : manualMix ? manualGains(*manualMix) : reverbGains(mix);
    wetGain.setTarget(gains.wet);
    dryGain.setTarget(gains.dry);
}

bool ConvolutionReverb::renderWet(std::span<const float> inLeft, std::span<const float> inRight,
                                  std::span<const float> dryLeft, std::span<const float> dryRight,
                                  std::span<float> outLeft, std::span<float> outRight) noexcept
{
    // The loading thread only sets the flag. The switch is made here, so that thread never touches
    // the gain ramps.
    if (const bool nowUsable = !failed; usable != nowUsable) {
        usable = nowUsable;
        updateActive();
    }
    if (!active && isDry()) {
        copyUnlessSame(dryLeft, outLeft);
        copyUnlessSame(dryRight, outRight);
        return true;
    }

    for (std::size_t first = 0; first < inLeft.size(); first += chunkSamples) {
        const std::size_t count = std::min(chunkSamples, inLeft.size() - first);
        // While active, the convolver is fed even at mix 0, when the output is dry, so that its
        // tail is there once the mix goes up. After switching off, the work stops at the first
        // chunk that starts with the fade complete.
        if (active || !isDry()) {
            preDelay.process(inLeft.subspan(first, count), inRight.subspan(first, count), delayed[0].data(),
                             delayed[1].data());
            engine.process({delayed[0].data(), count}, {delayed[1].data(), count}, wet[0].data(), wet[1].data());
        }
        // The chunk's input has been consumed by now, which is what lets the outputs share its
        // buffers.
        mixChunk(dryLeft.subspan(first, count), dryRight.subspan(first, count), outLeft.subspan(first, count),
                 outRight.subspan(first, count));
    }
    return false;
}

void ConvolutionReverb::mixChunk(std::span<const float> dryLeft, std::span<const float> dryRight,
                                 std::span<float> outLeft, std::span<float> outRight) noexcept
{
    // After switching off, wet may still hold an earlier chunk; the plain copy keeps it from being
    // read.
    if (isDry()) {
        copyUnlessSame(dryLeft, outLeft);
        copyUnlessSame(dryRight, outRight);
        return;
    }
    for (std::size_t i = 0; i < outLeft.size(); ++i) {
        const float wetNow = wetGain.next(), dryNow = dryGain.next();
        outLeft[i] = wetNow * wet[0][i] + dryNow * dryLeft[i];
        outRight[i] = wetNow * wet[1][i] + dryNow * dryRight[i];
    }
}

} // namespace bt6::reverb
