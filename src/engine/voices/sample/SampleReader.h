#pragma once

#include "engine/voices/sample/Interpolation.h"
#include "engine/voices/stream/Stream.h"
#include "sources/instrument/SampleSource.h"

namespace bt6::engine {

class SampleStreamer;

using ChannelPair = std::array<std::vector<float>, 2>;

/// One voice's view of its sample for one span of output: the resident head and the stream behind it, as one.
class SampleReader {
public:
    /// The sample is numbered from 0. Without a streamer or a stream, only the head can be read.
    SampleReader(const stream::SampleSource& sampleSource, std::uint32_t sampleIndex, SampleStreamer* sampleStreamer,
                 StreamHandle streamHandle) noexcept;

    std::int64_t frames() const noexcept { return static_cast<std::int64_t>(info.framesOut); }

    /// Frames [first, end) of the sample: in place where the head has them all, else in `scratch` as far as it reaches.
    SourceFrames view(std::int64_t first, std::int64_t end, ChannelPair& scratch) noexcept;

    /// Fills both channels; what lies past the sample's end, or has not arrived, is silence.
    void copy(std::int64_t first, std::span<float> left, std::span<float> right) noexcept;

    /// Lets the streamer overwrite what lies before this frame.
    void discardBefore(std::int64_t frame) noexcept;

    /// Some frames of the sample were asked for and were not there.
    bool hasUnderrun() const noexcept { return underrun; }

private:
    void copyChannel(int channel, std::int64_t first, std::span<float> destination) noexcept;
    std::int64_t headFrames() const noexcept { return static_cast<std::int64_t>(info.headFramesOut); }
    bool isMono() const noexcept { return info.channels < 2; }

    const stream::SampleSource& source;
    std::uint32_t sample;
    const stream::SampleSource::HeadInfo& info;
    SampleStreamer* streamer;
    StreamHandle handle;
    Stream* stream;
    bool underrun = false;
};

} // namespace bt6::engine
