#pragma once

#include "models/separator/CpuExecutor.h"
#include "models/separator/SeparatorConfig.h"
#include "platform/Pages.h"

namespace bt6::kitsense {

/// Lets each frame of a band attend to itself and to the frames just before it, with rotary positions.
/// Keeps the keys and values of those frames for every layer.
class TimeAttention {
public:
    /// Only the layers marked in `layerAttends` may be run.
    TimeAttention(const SeparatorConfig& config, const std::vector<bool>& layerAttends, int participants);

    void reset() noexcept;

    /// Where the stream stands: the held frames and their positions, not their contents.
    struct StreamPosition {
        int position = 0;
        int cacheCount = 0;
        int ringStart = 0;
    };
    StreamPosition streamPosition() const noexcept { return {position, cacheCount, ringStart}; }
    void restorePosition(const StreamPosition& saved) noexcept
    {
        position = saved.position;
        cacheCount = saved.cacheCount;
        ringStart = saved.ringStart;
    }

    /// Around the layers of one batch.
    void beginBatch(int frames) noexcept;
    void endBatch() noexcept;

    /// Rows are ordered by band, then frame. The queries and keys of the input are rotated in place.
    void run(CpuExecutor& executor, int layer, float* queryKeyValue, float* output);

private:
    /// Per band, a ring of `capacity` entries: a rotated key, then its value.
    using Cache = platform::PagedVector<float>;

    struct Scratch {
        std::vector<const float*> entries;
        std::vector<float> scores;
    };

    void attendInBand(float* ring, float* rows, float* output, Scratch& scratch) const noexcept;
    void attend(const float* query, int entryCount, float* output, Scratch& scratch) const noexcept;
    /// A direction of -1 turns back.
    void rotate(float* vector, int toPosition, float direction) const noexcept;
    void rebasePositions() noexcept;
    int slotOffset(int age) const noexcept { return (ringStart + age) % capacity * 2 * width; }

    int bands;
    int width;
    int heads;
    int headWidth;
    int capacity;
    float scale;
    platform::PagedVector<float> rotCos; ///< Half a head per position.
    platform::PagedVector<float> rotSin;
    std::vector<Cache> caches;
    std::vector<Scratch> scratches;

    int position = 0; ///< Of the batch's first frame.
    int batchFrames = 0;
    int cacheCount = 0;
    int ringStart = 0;
};

} // namespace bt6::kitsense
