#pragma once

#include "dsp/detect/stream/AnalysisStream.h"
#include "dsp/detect/stream/SampleHistory.h"
#include "engine/scan/LaneAnalysis.h"

namespace bt6::map {

/// The recent past of the signal that the tracker works on, for cutting windows where it found no hit itself.
/// Positions count from the source's first frame.
class DetectionSignal {
public:
    /// `gridOffset` is the tracker's. It gives a sample the position at which the sample ends.
    DetectionSignal(int factor, std::int64_t gridOffset, int blockSize)
        : samples{factor, gridOffset + factor}, kept(leastKept + blockSize / factor)
    {
        history.prepare(kept);
    }

    void append(dsp::AnalysisStream::Block block) noexcept
    {
        while (history.newestIndex() + 1 < block.firstIndex)
            history.push(0.0f);
        for (const float sample : block.samples)
            history.push(sample);
    }

    const engine::AnalysisGrid& grid() const noexcept { return samples; }

    bool hasReached(std::int64_t position) const noexcept
    {
        return samples.toAnalysis(position) <= history.newestIndex();
    }

    /// The window that ends at a position that has been reached. What is not kept is silence. Valid until the next
    /// call.
    std::span<const float> windowAt(std::int64_t position) noexcept
    {
        const auto last = samples.toAnalysis(position);
        const auto oldest = std::max<std::int64_t>(history.newestIndex() + 1 - kept, 0);
        const auto known = std::clamp<std::int64_t>(last + 1 - oldest, 0, dsp::captureLength);
        window = {};
        std::ranges::copy(history.endingAt(last, known), window.end() - known);
        return window;
    }

private:
    static constexpr std::int64_t leastKept = 16384;

    engine::AnalysisGrid samples;
    std::int64_t kept;
    dsp::SampleHistory history;
    std::array<float, dsp::captureLength> window{};
};

} // namespace bt6::map
