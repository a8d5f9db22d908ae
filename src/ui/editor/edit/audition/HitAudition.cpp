/*
 * Builds and plays the audition of a single hit. The chosen sample is decoded at the player's rate
 * and shifted to its start, and its length decides how much of the recording is fetched. The
 * recording is brought from the track's rate to the player's before both are mixed, trimmed and
 * played.
 */
#include "ui/editor/edit/audition/HitAudition.h"

#include "core/log/Log.h"
#include "ui/editor/edit/audition/AuditionTakes.h"

namespace bt6::ui::editor {
namespace {

enum TraceCode : std::uint16_t { OriginalMissing = 1840, HitAuditioned = 1841 };

} // namespace

HitAudition::RecordedTake HitAudition::recordedTake(const edit::HitAuditionFacts& facts, std::int64_t sampleFrames,
                                                    int rate) const
{
    const int trackRate = backend.sampleRate();
    if (trackRate <= 0 || rate <= 0)
        return {};

    // The sample's length in track frames: 24000 frames at 48000 become 22050 on a track at 44100.
    std::int64_t wanted = std::llround(static_cast<double>(sampleFrames) * trackRate / rate);
    // The recording stops at the next hit or at the original's end, whichever is nearer. A bound
    // that is negative or not after the start sets no limit.
    for (const auto bound : {facts.nextHitStart, facts.originalEnd})
        if (bound >= 0 && bound > facts.originalStart)
            wanted = std::min(wanted, bound - facts.originalStart);

    // A hit may start before the track does. With a start of -100, reading begins at frame 0 for
    // 100 frames fewer, and 100 silent frames go in front to keep the recording aligned with the
    // sample.
    const auto beforeTrack = std::max<std::int64_t>(0, -facts.originalStart);
    auto take = backend.originalAudio(facts.lane, facts.originalStart + beforeTrack, wanted - beforeTrack);
    if (take.samples.empty())
        return {std::move(take), wanted};

    // The silence is counted in track frames, so it must go in before resampling.
    take.samples.insert(take.samples.begin(), static_cast<std::size_t>(beforeTrack * take.channels), 0.0f);
    take.samples = lib::resampleClip(take.samples, take.channels, trackRate, rate);
    fadeOutTail(take.samples, auditionFadeFrames(rate), take.channels);
    return {std::move(take), wanted};
}

void HitAudition::auditionHit(const edit::HitAuditionFacts& facts)
{
    const auto decoded = player.clipOfSample(facts.qubPath, facts.sampleIndex);
    if (!decoded)
        return;

    const auto& clip = **decoded;
    const int rate = player.playbackRate();
    const auto sample =
        shiftTake(clip.samples, clip.channels, rate, facts.sampleStart, facts.startShift, facts.sampleRate);
    const std::int64_t sampleFrames = std::ssize(sample) / clip.channels;

    // At full blend the recording is inaudible and is not fetched.
    const auto [recorded, wanted] = facts.blend < 1.0f ? recordedTake(facts, sampleFrames, rate) : RecordedTake();
    // The exchange is reached only when the recording is missing, so this is traced once for each
    // HitAudition.
    if (facts.blend < 1.0f && recorded.samples.empty() && !std::exchange(rangeNoteLogged, true))
        log::trace(OriginalMissing, {facts.blend, facts.lane});

    auto mixed = mixAuditionTakes(recorded.samples, sample, clip.channels, facts.blend, facts.gain, recorded.channels);
    trimTrailingSilence(mixed, rate);
    log::trace(HitAuditioned, {backend.decimation(), facts.lane, facts.originalStart, facts.originalEnd, wanted,
                               recorded.frames(), recorded.channels, sampleFrames, facts.sampleStart, rate,
                               std::ssize(mixed) / 2, facts.blend});
    // With nothing to hear, the player is told to stop instead of being given an empty buffer.
    if (mixed.empty())
        player.stop();
    else
        player.playBuffer(mixed, 2, rate);
}

} // namespace bt6::ui::editor
