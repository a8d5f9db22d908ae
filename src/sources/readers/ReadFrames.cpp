/*
 * Gathers long stretches of a sample from readers that may deliver less than was asked, and
 * converts between separate channels and interleaved values. readFrames does the looping, and both
 * forEachBlock and readWholeSample build on it. unpackFrames works on the other side: a reader
 * calls it to fill the channel pointers that readFrames passed in.
 */
#include "sources/readers/ReadFrames.h"

#include "format/audio/PackedPcm.h"

#include <algorithm>

namespace bt6::stream {
namespace {

// Largest single request, which also keeps the cast to 32 bits lossless. A count of 2,500,000 is
// asked for as 1,048,576, again 1,048,576 and then 402,848 frames when each read delivers in full.
constexpr std::uint64_t longestRead = 1 << 20;
constexpr std::uint64_t blockFrames = 8192;

} // namespace

FramesRead readFrames(TailReader& reader, std::uint32_t sample, std::uint64_t first, std::uint64_t count)
{
    FramesRead result;
    result.channels.resize(reader.numChannels(sample));
    // Space for the whole `count` is taken before the first read, so callers should bound it, as
    // the two functions below do.
    for (auto& channel : result.channels)
        channel.resize(count);

    std::vector<float*> destination(result.channels.size());
    while (result.frames < count && !destination.empty()) {
        // The pointers are worked out anew for each pass, so that a read continues right behind
        // the frames already delivered.
        std::ranges::transform(result.channels, destination.begin(),
                               [&](auto& channel) { return channel.data() + result.frames; });
        const auto wanted = static_cast<std::uint32_t>(std::min(count - result.frames, longestRead));
        const auto [status, frames] = reader.read(sample, first + result.frames, wanted, destination);
        // Frames from earlier passes are kept when a later read fails, so a failed result need not
        // be empty.
        result.failed = status == TailReader::Status::Failed;
        if (status != TailReader::Status::Delivered || frames == 0)
            break;
        result.frames += frames;
    }

    for (auto& channel : result.channels)
        channel.resize(result.frames);
    return result;
}

bool forEachBlock(TailReader& reader, std::uint32_t sample, std::uint64_t begin, std::uint64_t end,
                  const std::function<void(std::uint64_t, const Channels&)>& visit)
{
    while (begin < end) {
        const FramesRead block = readFrames(reader, sample, begin, std::min(blockFrames, end - begin));
        if (block.frames == 0)
            return false;
        visit(begin, block.channels);
        // Advancing by what arrived, not by what was asked, leaves no gap after a short block.
        // From 0 to 20,000, full reads give blocks at 0, 8192 and 16,384, the last of 3616 frames.
        begin += block.frames;
    }
    return true;
}

Channels readWholeSample(TailReader* reader, std::uint32_t sample, std::uint32_t sampleLimit, std::uint64_t maxFrames)
{
    if (reader == nullptr || sample >= sampleLimit)
        return {};
    // Holding the reader across all passes matters for one like ResidentAudioSource, which would
    // otherwise reload its audio for each read once it had been dropped.
    const Retained retained(reader);
    const std::uint64_t frames = std::min(maxFrames, reader->numFrames(sample));
    return frames == 0 ? Channels{} : readFrames(*reader, sample, 0, frames).channels;
}

void unpackFrames(fmt::ByteSpan pcm, int bits, int channelCount, std::size_t frames, ChannelSpan destination)
{
    const auto stride = static_cast<std::size_t>(channelCount);
    std::vector<float> values(frames * stride);
    fmt::pcmToFloat(pcm, bits, values);
    // The smaller channel count decides: surplus source channels are dropped, and surplus
    // destination channels are left untouched.
    for (std::size_t channel = 0; channel < std::min(stride, destination.size()); ++channel)
        for (std::size_t frame = 0; frame < frames; ++frame)
            destination[channel][frame] = values[frame * stride + channel];
}

std::vector<float> interleave(const Channels& channels)
{
    // Every other channel must be at least as long as the first, because it is indexed up to that
    // length.
    const std::size_t frames = channels.empty() ? 0 : channels.front().size();
    std::vector<float> values(frames * channels.size());
    for (std::size_t channel = 0; channel < channels.size(); ++channel)
        for (std::size_t frame = 0; frame < frames; ++frame)
            values[frame * channels.size() + channel] = channels[channel][frame];
    return values;
}

Channels deinterleave(std::span<const float> values, std::size_t channelCount)
{
    // Needs a `channelCount` of at least 1. Seven values in two channels make 3 frames, and the
    // seventh is left out.
    const std::size_t frames = values.size() / channelCount;
    Channels channels(channelCount, std::vector<float>(frames));
    for (std::size_t channel = 0; channel < channelCount; ++channel)
        for (std::size_t frame = 0; frame < frames; ++frame)
            channels[channel][frame] = values[frame * channelCount + channel];
    return channels;
}

} // namespace bt6::stream
