#pragma once

#include "map/pcm/StretchSource.h"
#include "sources/preview/PreviewClip.h"

namespace bt6 {
class Brontal6AudioProcessor;
struct ProcessorContext;
} // namespace bt6

namespace bt6::ui::editor {

/// Reads the recording back from wherever the instance has it: the standalone program's file, the host's track, the
/// audio that has passed through, or the windows that were captured around the hits. Under the state lock.
class TrackAudio {
public:
    explicit TrackAudio(Brontal6AudioProcessor& owner) noexcept;

    /// In mono, with NaN where nothing is known.
    std::vector<float> readWithGaps(int lane, std::int64_t start, std::int64_t count) const;

    /// The same with silence in the gaps; empty when all is a gap.
    std::vector<float> read(int lane, std::int64_t start, std::int64_t count) const;

    /// What the lane heard, to listen to: in kit mode its stem. It ends early where the audio does.
    lib::PreviewClip readOriginal(int lane, std::int64_t start, std::int64_t count) const;

    /// All of a range that a hit's spectrum is taken from, in mono.
    map::finish::PullStatus readForSpectrum(int lane, bool fromStem, std::int64_t start, std::int64_t count,
                                            std::vector<float>& mono) const;

    /// The openness of a hi-hat hit or the pitch of a tom hit near the position; -1 when there is none.
    float estimateArticulation(int lane, std::int64_t position) const;

private:
    std::vector<float> readFile(std::int64_t start, std::int64_t count) const;

    Brontal6AudioProcessor& processor;
    ProcessorContext& context;
};

} // namespace bt6::ui::editor
