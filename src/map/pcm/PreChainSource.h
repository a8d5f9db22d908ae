#pragma once

#include "map/pcm/PcmSource.h"
#include "map/pcm/PreChainProcessor.h"

#include <vector>

namespace bt6::map {

/// Another source as it sounds after a lane's pre-chain, rendered as it is read.
///
/// A source that fits is rendered once and kept. Of a longer one only the last frames are kept, and a read further back
/// renders again from a checkpoint of the chain's state, with the very same result.
class PreChainSource final : public PcmSource {
public:
    static constexpr int defaultBlockSize = 256;
    static constexpr std::int64_t defaultFramesToKeep = std::int64_t{1} << 24;

    /// `source` must outlive it. A source of up to `framesToKeep` frames fits.
    PreChainSource(PcmSource& source, const dsp::ChannelStripSettings& settings, double rate, int blockSize,
                   std::int64_t framesToKeep = defaultFramesToKeep);

    std::int64_t lengthSamples() const override { return length; }
    int numChannels() const override { return static_cast<int>(rings.size()); }

private:
    struct Checkpoint {
        std::int64_t position;
        PreChainProcessor state; ///< just before that frame
    };

    void readInside(int channel, std::int64_t start, std::span<float> dest) override;
    void seek(std::int64_t position);
    void renderBlock();
    void takeCheckpointIfDue();

    PcmSource& inner;
    std::int64_t length;
    std::int64_t blockLength;
    bool wholeFits;
    std::int64_t ringSize;
    std::int64_t checkpointInterval;
    PreChainProcessor processor;
    std::vector<std::vector<float>> rings; ///< one for each channel; frame n lies at n % ringSize
    std::array<std::vector<float>, 2> block;
    std::vector<Checkpoint> checkpoints;
    std::int64_t renderPos = 0;
    std::int64_t validFrom = 0;
};

} // namespace bt6::map
