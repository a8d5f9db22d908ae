/*
 * Presents a source at another sample rate through a small cache of converted chunks. A read is
 * split at chunk borders, each chunk is looked up or converted on a miss, and the wanted part is
 * copied out. Conversion seeks one resampler per channel to the chunk's first output frame, so
 * chunks can be converted in whatever order they are asked for.
 */
#include "map/pcm/AnalysisRateSource.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace bt6::map {

namespace {

// Room for the interpolation's taps on either side of a chunk's input.
constexpr std::int64_t tapMargin = 6;

// Clamped before rounding, so the result is at least 1 and fits an int.
int integerRate(double rate) noexcept
{
    constexpr auto most = static_cast<double>(std::numeric_limits<int>::max());
    return static_cast<int>(std::llround(std::clamp(rate, 1.0, most)));
}

std::int64_t inputNeed(std::int64_t frames, double ratio) noexcept
{
    return static_cast<std::int64_t>(std::ceil(static_cast<double>(frames) * ratio));
}

} // namespace

// `ratio` is input frames per output frame: from 96000 to 48000 Hz it is 2, and 480000 inner
// samples become 240000. The length is at least 1 even for an empty source, and channels beyond
// the second are left out.
AnalysisRateSource::AnalysisRateSource(PcmSource& source, double sourceRate, double targetRate)
    : inner(source), ratio(sourceRate / targetRate), innerLength(source.lengthSamples()),
      length(std::max<std::int64_t>(1, std::llround(static_cast<double>(innerLength) / ratio))),
      channels(source.numChannels() >= 2 ? 2 : 1),
      samples(static_cast<std::size_t>(channels) * cachedChunks * chunkFrames, 0.0f)
{
    for (auto& resampler : resamplers)
        resampler.configure(integerRate(sourceRate), integerRate(targetRate));
}

// Channels lie one after the other within a slot: with two channels, slot 1, channel 1 starts at 3
// * 65536 = 196608.
float* AnalysisRateSource::slotData(std::size_t slot, int channel) noexcept
{
    return samples.data() +
           (slot * static_cast<std::size_t>(channels) + static_cast<std::size_t>(channel)) * chunkFrames;
}

const float* AnalysisRateSource::chunkData(std::int64_t chunk, int channel)
{
    const auto found = slots.lookup(chunk);
    if (!found.hit) {
        // Converts all channels at once, so reading the other channel of this chunk next is a hit.
        convert(chunk, found.slot);
        ++conversionCount;
        slots.fill(found.slot, chunk);
    }
    return slotData(found.slot, channel);
}

void AnalysisRateSource::convert(std::int64_t chunk, std::size_t slot)
{
    // The last chunk may be shorter: a length of 100000 leaves 34464 frames for chunk 1.
    const std::int64_t frames = std::min(chunkFrames, length - chunk * chunkFrames);
    const std::int64_t need = inputNeed(frames, ratio) + tapMargin;
    // Grows straight to the need of a full chunk, so it happens once at most.
    if (std::ssize(scratch) < need)
        scratch.resize(static_cast<std::size_t>(inputNeed(chunkFrames, ratio) + tapMargin), 0.0f);

    const std::int64_t outputStart = chunk * chunkFrames;
    for (int channel = 0; channel < channels; ++channel) {
        auto& resampler = resamplers[static_cast<std::size_t>(channel)];
        const std::int64_t inputStart = resampler.seek(outputStart);
        const std::int64_t available = innerLength - inputStart;
        std::int64_t read = 0;
        if (available > 0) {
            read = std::min(need, available);
            inner.read(channel, inputStart, std::span(scratch).first(static_cast<std::size_t>(read)));
        }
        resampler.process(std::span<const float>(scratch).first(static_cast<std::size_t>(read)),
                          std::span(slotData(slot, channel), static_cast<std::size_t>(frames)));
    }
}

void AnalysisRateSource::readInside(int channel, std::int64_t start, std::span<float> dest)
{
    const std::int64_t end = start + std::ssize(dest);
    for (std::int64_t position = start; position < end;) {
        const std::int64_t chunk = position / chunkFrames;
        const std::int64_t offset = position - chunk * chunkFrames;
        // Stops at the chunk's border: 1000 frames from 65000 take 536 from chunk 0, then 464 from
        // chunk 1.
        const std::int64_t count = std::min(end, (chunk + 1) * chunkFrames) - position;
        std::copy_n(chunkData(chunk, channel) + offset, count,
                    dest.begin() + static_cast<std::ptrdiff_t>(position - start));
        position += count;
    }
}

} // namespace bt6::map
