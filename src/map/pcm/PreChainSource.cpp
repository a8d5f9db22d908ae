/*
 * Runs the inner source forwards through the processor, block by block, into rings from which
 * reads are copied. The processor carries state between blocks, so it has to move together with
 * `renderPos`. `seek` comes first and, where needed, sets both back or ahead to a checkpoint;
 * `renderBlock` then advances them until the wanted frame is in the ring.
 */
#include "map/pcm/PreChainSource.h"

#include <algorithm>

namespace bt6::map {
namespace {

constexpr std::int64_t shortRingFrames = 262144;
constexpr std::int64_t leastCheckpointInterval = 65536;
constexpr std::size_t maxCheckpoints = 4096;

} // namespace

PreChainSource::PreChainSource(PcmSource& source, const dsp::ChannelStripSettings& settings, double rate, int blockSize,
                               std::int64_t framesToKeep)
    : inner(source), length(std::max<std::int64_t>(source.lengthSamples(), 0)),
      blockLength(blockSize >= 1 ? blockSize : defaultBlockSize), wholeFits(length <= framesToKeep),
      ringSize(std::max(wholeFits ? length : shortRingFrames, 2 * blockLength)),
      checkpointInterval((leastCheckpointInterval + blockLength - 1) / blockLength * blockLength),
      processor(settings, rate), rings(source.numChannels() > 1 ? 2 : 1)
{
    for (auto& ring : rings)
        ring.resize(ringSize);
}

void PreChainSource::readInside(int channel, std::int64_t start, std::span<float> dest)
{
    seek(start);
    while (!dest.empty()) {
        while (renderPos <= start)
            renderBlock();
        // A piece ends at the last rendered frame or at the end of the ring, whichever comes
        // first.
        const auto count = std::min({std::ssize(dest), renderPos - start, ringSize - start % ringSize});
        std::copy_n(&rings[channel][start % ringSize], count, dest.begin());
        dest = dest.subspan(count);
        start += count;
    }
}

void PreChainSource::seek(std::int64_t position)
{
    if (checkpoints.empty())
        return;
    // There is always an entry before the bound: the first block leaves a checkpoint at 0, and
    // thinning keeps it, as 0 is a multiple of every interval.
    const auto& checkpoint = std::ranges::upper_bound(checkpoints, position, {}, &Checkpoint::position)[-1];
    const bool leftTheRing = position < std::max(validFrom, renderPos - ringSize);
    // Frames before `validFrom` were not rendered since the last jump. The second case skips ahead
    // to a checkpoint instead of rendering all that lies between.
    if (leftTheRing || checkpoint.position > renderPos) {
        processor = checkpoint.state;
        renderPos = validFrom = checkpoint.position;
    }
}

void PreChainSource::renderBlock()
{
    takeCheckpointIfDue();
    const auto count = std::min(blockLength, length - renderPos);
    for (auto& samples : block)
        samples.resize(count);
    inner.readStereo(renderPos, block[0], block[1]);
    processor.processBlock(block[0], block[1]);

    // With blocks of 1000 and a ring of 262144, the block at 262000 puts 144 frames at the end and
    // 856 at the front.
    const auto beforeWrap = std::min(count, ringSize - renderPos % ringSize);
    for (std::size_t channel = 0; channel < rings.size(); ++channel) {
        const auto& samples = block[channel];
        std::copy_n(samples.begin(), beforeWrap, &rings[channel][renderPos % ringSize]);
        std::copy(samples.begin() + beforeWrap, samples.end(), rings[channel].begin());
    }
    renderPos += count;
}

void PreChainSource::takeCheckpointIfDue()
{
    const bool isNewGround = checkpoints.empty() || checkpoints.back().position < renderPos;
    if (wholeFits || !isNewGround || renderPos % checkpointInterval != 0)
        return;
    // When the list is full, every second checkpoint goes. The current position may miss the
    // doubled interval too, so it is tested again below.
    if (checkpoints.size() >= maxCheckpoints) {
        checkpointInterval *= 2;
        std::erase_if(checkpoints, [this](const Checkpoint& old) { return old.position % checkpointInterval != 0; });
    }
    if (renderPos % checkpointInterval == 0)
        checkpoints.push_back({renderPos, processor});
}

} // namespace bt6::map
