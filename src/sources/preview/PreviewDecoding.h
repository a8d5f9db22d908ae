#pragma once

#include "core/Result.h"
#include "sources/preview/PreviewClip.h"

#include <string>

namespace bt6::fmt {
class MemorySampleSource;
}

// One sample of a set as plain floats, for the preview player and the set editor. Not the audio thread.

namespace bt6::lib {

struct PreviewSelector {
    int articulation = -1; ///< below 0: the first direct sample
    int sampleNumber = 0;  ///< from 1; wins over the articulation
};

enum class DecodeMode {
    Preview,  ///< the playback region, cut to the budget
    Complete, ///< all of the sample, or an error
};

/// Budgets count the bytes of the source's PCM.
inline constexpr std::uint64_t previewBudgetBytes = 12 << 20;
inline constexpr std::uint64_t editingBudgetBytes = 256 << 20;

/// Whether the file begins like a version-6 set.
bool isQub6File(const std::string& path);

/// From a set of either format. A legacy sample is always decoded whole.
fmt::Result<PreviewAudio> decodeQubSample(const std::string& path, const PreviewSelector& selector,
                                          std::uint64_t budgetBytes, DecodeMode mode);

/// The playback region of the first sample that is not muted.
fmt::Result<PreviewAudio> decodeMemoryPreview(fmt::MemorySampleSource& source);

/// The short clip that a version-6 set may carry for each articulation.
fmt::Result<PreviewAudio> decodeQubPreviewClip(const std::string& path, const PreviewSelector& selector,
                                               std::uint64_t budgetBytes);

} // namespace bt6::lib
