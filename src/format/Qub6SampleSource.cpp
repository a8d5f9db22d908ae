/*
 * Delivers the audio of a set as floats per channel, joining heads decoded into memory with tails
 * streamed from the file. `open` indexes every sample and preloads the heads before it hands out
 * the source. `read` then lets `readPacked` fill `packedScratch` up to the end of the head or of
 * the request, and `deliver` converts that piece and places it in the destination. The mutex
 * covers the caches, scratch buffers and last error; the records do not change after opening, so
 * plain queries about a sample take no lock.
 */
#include "format/Qub6SampleSource.h"

#include "format/audio/PackedPcm.h"
#include "format/source/HeadCache.h"
#include "format/source/TailStreams.h"

#include <algorithm>

namespace bt6::fmt {

Result<std::unique_ptr<Qub6SampleSource>> Qub6SampleSource::open(const std::string& path,
                                                                 const Qub6ReaderPolicy& policy)
{
    BT6_TRY_VALUE(openFile, Qub6File::open(path, policy));
    return open(std::move(openFile));
}

Result<std::unique_ptr<Qub6SampleSource>> Qub6SampleSource::open(Qub6File openFile)
{
    std::unique_ptr<Qub6SampleSource> source{new Qub6SampleSource(std::move(openFile))};
    // Walks the model inside the new source, since `openFile` has been moved from. Records are
    // added in model order, which makes a sample's number its index; one sample that cannot be
    // indexed fails the whole open.
    for (const SmplEntry& entry : source->setFile.model().samples) {
        BT6_TRY_VALUE(record, indexSample(source->setFile, entry));
        source->records.push_back(std::move(record));
    }
    BT6_TRY(source->heads->preload(source->records));
    return source;
}

// `heads` is built from `setFile`, so `setFile` must stay declared before it.
Qub6SampleSource::Qub6SampleSource(Qub6File openFile)
    : setFile(std::move(openFile)), heads(std::make_unique<HeadCache>(setFile)), tails(std::make_unique<TailStreams>())
{}

// Defined here because the header only forward-declares HeadCache and TailStreams, and destroying
// them needs the full types.
Qub6SampleSource::~Qub6SampleSource() = default;

Qub6SampleSource::ReadStatus Qub6SampleSource::read(std::uint32_t sample, std::uint64_t first, std::uint32_t count,
                                                    stream::ChannelSpan destination)
{
    const SampleRecord& record = recordAt(sample);
    if (first >= record.frames())
        return {Status::OutOfRange, 0};
    // A request past the end is shortened: 256 frames from frame 900 of a 1000-frame sample become
    // 100. The minimum is taken in 64 bits, before narrowing.
    const auto wanted = static_cast<std::uint32_t>(std::min<std::uint64_t>(record.frames() - first, count));

    const std::scoped_lock lock{mutex};
    // Takes two passes at most. With a head of 4096 frames, 256 frames from 4000 on come as 96
    // from the head and 160 from the tail.
    for (std::uint32_t delivered = 0; delivered < wanted;) {
        const auto frames = readPacked(record, first + delivered, wanted - delivered);
        if (!frames) {
            lastReadError = frames.error();
            // Reports no frames even if the head's part has already been written to the
            // destination.
            return {Status::Failed, 0};
        }
        deliver(record, *frames, destination, delivered);
        delivered += *frames;
    }
    return {Status::Delivered, wanted};
}

std::uint64_t Qub6SampleSource::numFrames(std::uint32_t sample) const
{
    return recordAt(sample).frames();
}

std::uint32_t Qub6SampleSource::numChannels(std::uint32_t sample) const
{
    return recordAt(sample).audi.head.channels;
}

std::size_t Qub6SampleSource::size() const
{
    return records.size();
}

std::uint32_t Qub6SampleSource::sampleRate(std::uint32_t sample) const
{
    return recordAt(sample).audi.head.sample_rate;
}

std::uint16_t Qub6SampleSource::bits(std::uint32_t sample) const
{
    return recordAt(sample).audi.head.bits;
}

std::uint64_t Qub6SampleSource::headFrames(std::uint32_t sample) const
{
    return recordAt(sample).headFrames();
}

// A later successful read does not clear the error.
Error Qub6SampleSource::lastError() const
{
    const std::scoped_lock lock{mutex};
    return lastReadError;
}

std::size_t Qub6SampleSource::cachedHeadBytes() const
{
    const std::scoped_lock lock{mutex};
    return heads->bytesHeld();
}

const SampleRecord& Qub6SampleSource::recordAt(std::uint32_t sample) const
{
    // Shared by all unknown sample numbers, so that callers get a valid reference without a check
    // of their own.
    static const SampleRecord noSample;
    return sample < records.size() ? records[sample] : noSample;
}

/// Stops at the end of the head; returns how many frames it left in `packedScratch`.
Result<std::uint32_t> Qub6SampleSource::readPacked(const SampleRecord& record, std::uint64_t first, std::uint32_t count)
{
    // The tail counts its frames from the end of the head, hence the subtraction.
    if (first >= record.headFrames()) {
        BT6_TRY(tails->read(record, first - record.headFrames(), count, packedScratch));
        return count;
    }
    const auto inHead = static_cast<std::uint32_t>(std::min<std::uint64_t>(record.headFrames() - first, count));
    BT6_TRY(heads->read(record, first, inHead, packedScratch));
    return inHead;
}

void Qub6SampleSource::deliver(const SampleRecord& record, std::uint32_t frames, stream::ChannelSpan destination,
                               std::size_t offset)
{
    const std::size_t channels = record.audi.head.channels;
    floatScratch.resize(channels * frames);
    pcmToFloat(packedScratch, record.audi.head.bits, floatScratch);
    // Surplus channels of the sample are dropped and surplus destination channels are left
    // untouched. The floats are interleaved: in stereo, frame 2 of channel 1 is element 5.
    for (std::size_t channel = 0; channel < std::min(channels, destination.size()); ++channel)
        for (std::size_t frame = 0; frame < frames; ++frame)
            destination[channel][offset + frame] = floatScratch[frame * channels + channel];
}

} // namespace bt6::fmt
