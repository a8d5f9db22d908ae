/*
 * Adds the sounding voices of a published table to an audio block and remembers how far each has
 * come. The audio thread alone writes the progress; other threads read it through relaxed atomics,
 * matched by play id.
 */
#include "sources/preview/PreviewMixer.h"

#include "sources/preview/AuditionWindow.h"

namespace bt6::sources {
namespace {

/// Returns the new position.
std::uint32_t addClip(const lib::PreviewClip& clip, std::uint32_t position, float gain, std::span<float> left,
                      std::span<float> right) noexcept
{
    const auto channels = static_cast<std::size_t>(clip.channels);
    const std::size_t rightChannel = channels > 1 ? 1 : 0;
    // The last block of a clip is filled in part: with 300 frames left and a block of 512, only
    // 300 are added.
    const auto frames = static_cast<std::uint32_t>(std::min<std::size_t>(clip.frames() - position, left.size()));
    for (std::size_t i = 0; i < frames; ++i) {
        const float* frame = &clip.samples[(position + i) * channels];
        left[i] += gain * frame[0];
        right[i] += gain * frame[rightChannel];
    }
    return position + frames;
}

} // namespace

void PreviewMixer::mix(const lib::PreviewVoices& table, std::span<float> left, std::span<float> right,
                       std::int64_t nowNs, std::int64_t windowNs) noexcept
{
    bool anySounding = false;
    for (std::size_t slot = 0; slot < lib::previewVoiceCount; ++slot) {
        const lib::PreviewVoices::Voice& voice = table.voices[slot];
        if (voice.playId == 0)
            continue;

        const auto playId = static_cast<std::uint32_t>(voice.playId);
        const Progress before = progress[slot].load(std::memory_order_relaxed);
        const bool isNew = before.playId != playId;
        const bool isFresh = isFreshRequest(isNew ? voice.startNs : nowNs, lastRenderNs, nowNs, windowNs);

        // A stale voice is stored at its end. Its later blocks then start there and add no frames,
        // so it cannot come back.
        std::uint32_t position = voice.clip->frames();
        if (isFresh)
            position = addClip(*voice.clip, isNew ? 0 : before.position, table.gain, left, right);
        progress[slot].store({playId, position}, std::memory_order_relaxed);
        anySounding |= position < voice.clip->frames();
    }
    sounding.store(anySounding, std::memory_order_relaxed);
    // Set only after the loop, because each voice is judged against the time of the previous
    // block.
    lastRenderNs = nowNs;
}

std::optional<std::uint32_t> PreviewMixer::positionOf(std::size_t slot, std::uint64_t playId) const noexcept
{
    const Progress now = progress[slot].load(std::memory_order_relaxed);
    return now.playId == static_cast<std::uint32_t>(playId) ? std::optional(now.position) : std::nullopt;
}

} // namespace bt6::sources
