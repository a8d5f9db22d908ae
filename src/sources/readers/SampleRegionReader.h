#pragma once

#include "format/audio/TailReader.h"

#include <memory>
#include <vector>

namespace bt6::stream {

/// Shows only the playback region of each sample of another reader.
class SampleRegionReader final : public TailReader {
public:
    struct Region {
        std::uint64_t begin = 0;
        std::uint64_t end = 0; ///< one past the last frame
    };

    /// One region for each sample of `source`.
    SampleRegionReader(std::shared_ptr<TailReader> source, std::vector<Region> sampleRegions);

    ReadStatus read(std::uint32_t sample, std::uint64_t first, std::uint32_t count, ChannelSpan destination) override;
    std::uint64_t numFrames(std::uint32_t sample) const override;
    std::uint32_t numChannels(std::uint32_t sample) const override;
    void retain() override { inner->retain(); }
    void release() override { inner->release(); }

private:
    std::shared_ptr<TailReader> inner;
    std::vector<Region> regions;
};

} // namespace bt6::stream
