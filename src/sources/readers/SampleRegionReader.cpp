/*
 * Narrows another reader to one range of frames per sample, so that frame 0 here is the region's
 * first frame there.
 */
#include "sources/readers/SampleRegionReader.h"

#include <algorithm>

namespace bt6::stream {

SampleRegionReader::SampleRegionReader(std::shared_ptr<TailReader> source, std::vector<Region> sampleRegions)
    : inner(std::move(source)), regions(std::move(sampleRegions))
{}

TailReader::ReadStatus SampleRegionReader::read(std::uint32_t sample, std::uint64_t first, std::uint32_t count,
                                                ChannelSpan destination)
{
    const std::uint64_t length = numFrames(sample);
    // An unknown sample has length 0 and leaves here, before `regions` is indexed.
    if (first >= length)
        return {Status::OutOfRange, 0};
    // For a region from 1000 to 1500, asking for 100 frames at 450 reads 50 frames at 1450.
    const auto frames = static_cast<std::uint32_t>(std::min<std::uint64_t>(count, length - first));
    return inner->read(sample, regions[sample].begin + first, frames, destination);
}

std::uint64_t SampleRegionReader::numFrames(std::uint32_t sample) const
{
    // Relies on `end` not lying before `begin`, as the unsigned difference would wrap to a huge
    // length.
    return sample < regions.size() ? regions[sample].end - regions[sample].begin : 0;
}

std::uint32_t SampleRegionReader::numChannels(std::uint32_t sample) const
{
    return sample < regions.size() ? inner->numChannels(sample) : 0;
}

} // namespace bt6::stream
