/*
 * Keeps a mono history of the input and cuts a fixed length around each scheduled onset once the
 * history reaches the cut's end. `prepare` sets the sizes first; then, for each block, `feed`
 * extends the history, `schedule` checks targets against it and `publish` copies finished cuts
 * into the ring.
 */
#include "engine/capture/ContextCapture.h"

#include <algorithm>
#include <array>

namespace bt6::engine {
namespace {

constexpr int beforeMs = 82;
constexpr int afterMs = 207;

int framesOf(int ms, const CaptureConfig& config) noexcept
{
    // Rounds up to whole frames: at 44100 Hz, 82 ms is 3616.2 frames and gives 3617. The clamp
    // also keeps the product within an int.
    return (std::clamp(config.sampleRate, 8000, 768000) * ms + 999) / 1000;
}

} // namespace

int ContextCapture::contextFrames(const CaptureConfig& config) noexcept
{
    return framesOf(beforeMs, config) + framesOf(afterMs, config);
}

void ContextCapture::prepare(const CaptureConfig& config)
{
    framesBefore = framesOf(beforeMs, config);
    length = contextFrames(config);
    windowFrames = dsp::captureLength * config.decimation;
    history.setCapacity(length + windowFrames + config.blockSize);
    mono.resize(static_cast<std::size_t>(config.blockSize));
    pending.clear();
}

void ContextCapture::clear() noexcept
{
    history.clear();
    pending.clear();
}

void ContextCapture::feed(ConstStereoSpan input, std::int64_t position, bool inputSilent) noexcept
{
    // After a jump in position, a waiting cut would span frames that were not heard in sequence,
    // so it is abandoned, without being counted as dropped.
    if (position != history.end())
        pending.clear();
    // Half the sum of +0 and +0 is +0.
    if (inputSilent) {
        history.appendSilence(position, std::ssize(input.left));
        return;
    }
    // Runs of a fixed length, which the compiler works through as vectors. Each run is mixed into a buffer of its
    // own, which cannot overlap the input, so no check for overlap stands in the way.
    constexpr std::size_t run = 8;
    // `mono` holds `config.blockSize` frames, so the input must not be longer. Of 100 frames, 96
    // go through in runs and the last four singly.
    const std::size_t frames = input.size(), whole = frames / run * run;
    for (std::size_t start = 0; start < whole; start += run) {
        std::array<float, run> mixed;
        for (std::size_t i = 0; i < run; ++i)
            mixed[i] = (input.left[start + i] + input.right[start + i]) * 0.5f;
        std::ranges::copy(mixed, mono.begin() + static_cast<std::ptrdiff_t>(start));
    }
    for (std::size_t i = whole; i < frames; ++i)
        mono[i] = (input.left[i] + input.right[i]) * 0.5f;
    history.append(position, std::span(mono).first(input.size()));
}

void ContextCapture::schedule(CaptureTargets::Target target, CaptureRings& rings) noexcept
{
    const auto [hit, onset] = target;
    const bool plausible = onset >= 0 && hit >= onset && hit - onset < windowFrames;
    // An onset near the timeline's start needs history only from frame 0, as nothing before that
    // can be asked for.
    const bool heard = std::max<std::int64_t>(0, onset - framesBefore) >= history.begin() && hit <= history.end();
    if (!plausible || !heard || std::ranges::find(pending, target) != pending.end())
        return;
    if (!pending.push(target))
        ++rings.counters.droppedContexts;
}

void ContextCapture::publish(std::uint8_t lane, CaptureRings& rings) noexcept
{
    pending.eraseIf([&](const CaptureTargets::Target& target) {
        const auto start = target.onsetPosition - framesBefore;
        // The end is still to come, so the target waits for a later block.
        if (start + length > history.end())
            return false;
        if (auto* context = rings.contexts.beginPush()) {
            context->lane = lane;
            context->hitPosition = target.hitPosition;
            context->onsetPosition = target.onsetPosition;
            context->onsetOffset = framesBefore;
            history.read(start, context->samples);
            rings.contexts.commitPush();
        } else {
            ++rings.counters.droppedContexts;
        }
        // The target leaves the list even when the ring was full: a dropped cut is not tried
        // again.
        return true;
    });
}

} // namespace bt6::engine
