#pragma once

#include "core/bytes/Bytes.h"
#include "format/audio/TailReader.h"

#include <functional>
#include <vector>

// Reading longer stretches of a sample. Not for the audio thread.

namespace bt6::stream {

using Channels = std::vector<std::vector<float>>;

/// Keeps a reader's audio available for as long as it lives. The reader may be null.
class Retained {
public:
    explicit Retained(TailReader* source) : reader(source)
    {
        if (reader != nullptr)
            reader->retain();
    }

    ~Retained()
    {
        if (reader != nullptr)
            reader->release();
    }

    Retained(const Retained&) = delete;
    Retained& operator=(const Retained&) = delete;

private:
    TailReader* reader;
};

struct FramesRead {
    Channels channels; ///< each cut to `frames`
    std::size_t frames = 0;
    bool failed = false; ///< the reader reported an error, as opposed to the sample's end
};

/// Up to `count` frames of every channel of a sample, stopping at the first read that delivers nothing.
FramesRead readFrames(TailReader& reader, std::uint32_t sample, std::uint64_t first, std::uint64_t count);

/// Shows frames [begin, end) to `visit` block by block, each with its first frame. False when a block was not to be
/// had.
bool forEachBlock(TailReader& reader, std::uint32_t sample, std::uint64_t begin, std::uint64_t end,
                  const std::function<void(std::uint64_t, const Channels&)>& visit);

/// The first `maxFrames` of a sample, for drawing it. Empty unless `sample` is below `sampleLimit` and has audio.
Channels readWholeSample(TailReader* reader, std::uint32_t sample, std::uint32_t sampleLimit, std::uint64_t maxFrames);

/// For readers: delivers frames of packed PCM to the channels of `destination`, with silence where `pcm` ends early.
void unpackFrames(fmt::ByteSpan pcm, int bits, int channelCount, std::size_t frames, ChannelSpan destination);

/// Frame by frame, with the length of the first channel.
std::vector<float> interleave(const Channels& channels);

/// Drops a partial last frame.
Channels deinterleave(std::span<const float> values, std::size_t channelCount);

} // namespace bt6::stream
