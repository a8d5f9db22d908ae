#pragma once

#include "sources/preview/ClipCache.h"

#include <array>
#include <atomic>
#include <optional>

namespace bt6::lib {

inline constexpr std::size_t previewVoiceCount = 8;

/// What the player has been asked to play. The audio thread reads it and never copies or frees a clip.
struct PreviewVoices {
    struct Voice {
        sources::SharedClip clip;
        std::uint64_t playId = 0; ///< 0 while the voice is silent
        std::int64_t startNs = 0;
    };

    std::array<Voice, previewVoiceCount> voices;
    float gain = 1.0f;
    bool playing = false;
};

} // namespace bt6::lib

namespace bt6::sources {

/// The audio thread's side of the preview player: where each voice stands in its clip.
class PreviewMixer {
public:
    /// Audio thread. Adds the voices to the block. A voice that is not fresh by `windowNs` counts as finished.
    void mix(const lib::PreviewVoices& table, std::span<float> left, std::span<float> right, std::int64_t nowNs,
             std::int64_t windowNs) noexcept;

    /// Any thread. Whether a voice had frames left after the last block.
    bool isSounding() const noexcept { return sounding.load(std::memory_order_relaxed); }

    /// Any thread. The frames played, once the audio thread has taken up that play.
    std::optional<std::uint32_t> positionOf(std::size_t slot, std::uint64_t playId) const noexcept;

private:
    /// Small enough to be one lock-free atomic, so it keeps only the low half of the play id.
    struct alignas(8) Progress {
        std::uint32_t playId = 0;
        std::uint32_t position = 0;
    };

    std::array<std::atomic<Progress>, lib::previewVoiceCount> progress{};
    std::atomic<bool> sounding{false};
    std::int64_t lastRenderNs = 0;
};

} // namespace bt6::sources
