#include "map/pcm/PcmSource.h"

#include "core/RangeSet.h"

namespace bt6::map {

void PcmSource::read(int channel, std::int64_t start, std::span<float> dest)
{
    const auto inside = core::Range{start, start + std::ssize(dest)}.intersection({0, lengthSamples()});
    const bool exists = channel >= 0 && channel < numChannels() && !inside.empty();
    if (!exists || inside.length() < std::ssize(dest))
        std::ranges::fill(dest, 0.0f);
    if (exists)
        readInside(channel, inside.start, dest.subspan(inside.start - start, inside.length()));
}

void PcmSource::readStereo(std::int64_t start, std::span<float> left, std::span<float> right)
{
    read(0, start, left);
    if (numChannels() > 1)
        read(1, start, right);
    else
        std::ranges::copy(left, right.begin());
}

void PcmSource::readMono(std::int64_t start, std::span<float> dest)
{
    read(0, start, dest);
    if (numChannels() < 2)
        return;
    std::vector<float> right(dest.size());
    read(1, start, right);
    std::ranges::transform(dest, right, dest.begin(), [](float a, float b) { return 0.5f * (a + b); });
}

void BufferPcmSource::readInside(int channel, std::int64_t start, std::span<float> dest)
{
    std::ranges::copy(channels[channel].subspan(start, dest.size()), dest.begin());
}

} // namespace bt6::map
