/*
 * Presents a sample's resident head and its streamed tail as one run of frames. `view` hands out
 * head memory directly when it can and otherwise goes through `copy`, which has the streamer catch
 * up before `copyChannel` reads each channel. `discardBefore` reports progress back through the
 * stream's `consumed` counter. The reader keeps references to the source, which must outlive it.
 */
#include "engine/voices/sample/SampleReader.h"

#include "engine/voices/SampleStreamer.h"

#include <algorithm>

namespace bt6::engine {

SampleReader::SampleReader(const stream::SampleSource& sampleSource, std::uint32_t sampleIndex,
                           SampleStreamer* sampleStreamer, StreamHandle streamHandle) noexcept
    : source(sampleSource), sample(sampleIndex), info(sampleSource.headInfo[sampleIndex]), streamer(sampleStreamer),
      handle(streamHandle), stream(sampleStreamer != nullptr ? sampleStreamer->streamOf(streamHandle) : nullptr)
{}

SourceFrames SampleReader::view(std::int64_t first, std::int64_t end, ChannelPair& scratch) noexcept
{
    if (end <= headFrames()) {
        const auto& head = (*source.headAudio)[sample];
        const float *left = head[0].data(), *right = head[isMono() ? 0 : 1].data();
        return {{left + first, left + end}, {right + first, right + end}};
    }
    // The scratch size caps the span, so a caller must size both channels alike and for its
    // longest request. The result holds only until the scratch is used again.
    const std::size_t count = std::min(static_cast<std::size_t>(end - first), scratch[0].size());
    const std::span left(scratch[0].data(), count), right(scratch[1].data(), count);
    copy(first, left, right);
    return {left, isMono() ? left : right};
}

void SampleReader::copy(std::int64_t first, std::span<float> left, std::span<float> right) noexcept
{
    // The stream counts from the end of the head: with a head of 1000 frames, reading up to frame
    // 1500 needs 500 tail frames.
    if (const std::int64_t end = std::min(first + std::ssize(left), frames()); stream != nullptr && end > headFrames())
        streamer->fillNow(handle, static_cast<std::uint64_t>(end - headFrames()));

    copyChannel(0, first, left);
    if (isMono())
        std::ranges::copy(left, right.begin());
    else
        copyChannel(1, first, right);
}

void SampleReader::copyChannel(int channel, std::int64_t first, std::span<float> destination) noexcept
{
    stream::Continuation tail;
    // The acquire load comes before the ring is read, so that samples published with that count
    // are visible here.
    if (stream != nullptr)
        tail = {stream->rings[channel].data(), stream->mask(), stream->written.load(std::memory_order_acquire)};
    const std::uint32_t arrived =
        source.readHead(sample, channel, static_cast<std::uint64_t>(first), destination, &tail);
    std::ranges::fill(destination.subspan(arrived), 0.0f);
    // Silence past the sample's end is no underrun. If 512 frames are asked for and 100 remain,
    // 100 arrivals are enough, but 60 set the flag, which then stays set.
    underrun |= arrived < std::min(std::ssize(destination), frames() - first);
}

void SampleReader::discardBefore(std::int64_t frame) noexcept
{
    const std::int64_t tailFrame = std::min(frame, frames()) - headFrames();
    // `consumed` only moves forward; a frame still inside the head gives zero or less and changes
    // nothing.
    if (stream == nullptr || tailFrame <= static_cast<std::int64_t>(stream->consumed.load(std::memory_order_relaxed)))
        return;
    stream->consumed.store(static_cast<std::uint64_t>(tailFrame), std::memory_order_release);
    const auto tailLength = static_cast<std::uint64_t>(frames() - headFrames());
    // Once the whole tail has been written, there is nothing left to ask for.
    if (stream->isBelowHalf() && stream->written.load(std::memory_order_relaxed) < tailLength)
        streamer->askForRefill();
}

} // namespace bt6::engine
