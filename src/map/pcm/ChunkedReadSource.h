#pragma once

#include "core/Fn.h"
#include "map/pcm/ChunkSlots.h"
#include "map/pcm/PcmSource.h"

#include <cstdint>
#include <vector>

namespace bt6::map {

/// Audio that arrives in fixed-size chunks through a callback, with a small cache of them: the least recently used
/// chunk makes room. After one read that fails or is refused it reads nothing more and is silent where it has no
/// chunk. One thread, the one that built it.
class ChunkedReadSource final : public PcmSource {
public:
    /// Fills `count` frames of every channel from `offset` on; `dests[1]` is null for one channel. False on failure.
    using ReadChunk = fn::Fn<bool(float* const* dests, int channels, std::int64_t offset, int count)>;
    /// Asked before every chunk read; false refuses it.
    using MayLoad = fn::Fn<bool()>;
    /// Told after every chunk read: whether it worked, and how many frames were read for the first time.
    using OnLoaded = fn::Fn<bool(bool ok, std::int64_t newSamples)>;

    struct Hooks {
        MayLoad mayLoad;
        OnLoaded onLoaded;
    };

    /// The cache holds `cacheBudget` frames per channel, in at least two chunks.
    ChunkedReadSource(ReadChunk readChunk, Hooks hooks, std::int64_t length, int channels, int chunkSize,
                      std::int64_t cacheBudget);

    std::int64_t lengthSamples() const override { return length; }
    int numChannels() const override { return channels; }

    /// Reads every chunk into the cache. False when they do not all fit, or a read fails or is refused.
    bool loadAll();

    bool failed() const noexcept { return readFailed; }
    bool refused() const noexcept { return loadRefused; }
    /// Chunks read from the source so far. Tests and the bench read it; nothing in the product needs it.
    std::int64_t loads() const noexcept { return loadCount; }
    /// Reads of chunks that had been read before and were evicted. Tests read it; nothing in the product needs it.
    std::int64_t reloads() const noexcept { return reloadCount; }

private:
    void readInside(int channel, std::int64_t start, std::span<float> dest) override;
    /// Null when the chunk cannot be had.
    const float* chunkData(std::int64_t chunk, int channel);
    float* slotData(std::size_t slot, int channel) noexcept;
    std::int64_t chunkCount() const noexcept;

    ReadChunk readChunk;
    MayLoad mayLoad;
    OnLoaded onLoaded;
    std::int64_t length;
    int channels;
    std::int64_t chunkSize;
    ChunkSlots slots;
    std::vector<float> samples;
    std::vector<bool> everLoaded;
    bool readFailed = false;
    bool loadRefused = false;
    std::int64_t loadCount = 0;
    std::int64_t reloadCount = 0;
};

} // namespace bt6::map
