#pragma once

#include "ui/qubedit/logic/HitFinder.h"

#include <cstdint>
#include <span>
#include <vector>

// What a recording holds before it becomes samples. Any thread; pure functions.
namespace bt6::ui::qubedit::logic {

enum class ClipKind : std::int32_t {
    Silent = 0,   ///< nothing to add
    OneSound = 1, ///< one sample of the whole recording
    Hits = 2,     ///< one sample for each hit
};

struct ClipAnalysis {
    ClipKind kind = ClipKind::Silent;
    std::vector<FoundHit> hits;
};

/// Per frame, the sum of the channels divided by the channel count.
std::vector<float> mixToMono(std::span<const float> interleaved, std::int32_t channels);

/// Several hits are several samples when more than one reaches 6 dB below the loudest sample, or when one does and
/// some hits are apart by more than 1 ms; otherwise the recording is one sound.
ClipAnalysis analyseClip(std::span<const float> interleaved, std::int32_t channels, std::int32_t sampleRate);

} // namespace bt6::ui::qubedit::logic
