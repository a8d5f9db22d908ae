/*
 * Turns a chunk number into native reads and resampled frames. `convert` seeks unless the chunk
 * follows the last one, then calls `readMore` until enough converted frames have gathered; the
 * surplus stays for the next chunk. `readPosition`, the resamplers and `converted` move together,
 * so they describe one point in the sample. A read that delivers nothing is tried again later,
 * while a failed one ends the tail.
 */
#include "engine/voices/stream/TailConverter.h"

#include "format/audio/TailReader.h"
#include "sources/instrument/SampleSource.h"

#include <algorithm>
#include <array>

namespace bt6::engine {
namespace {

constexpr std::uint64_t nominalChunkFrames = 8192;
constexpr std::size_t maxChannels = 2;

} // namespace

TailLayout::TailLayout(const stream::SampleSource& source, std::uint32_t sample) noexcept
{
    const auto& info = source.headInfo[sample];
    const auto granule = static_cast<std::uint64_t>(source.ratioDen);
    channels = std::min<std::size_t>(info.channels, maxChannels);
    tailFrames = info.isWhole() || channels == 0 ? 0 : info.framesOut - info.headFramesOut;
    // The nearest multiple of the granule to the nominal size. At a ratio of 147 to 160 that is 51
    // granules, or 8160 frames, which match 7497 native ones.
    chunkFrames = granule * std::max<std::uint64_t>(1, (nominalChunkFrames + granule / 2) / granule);
}

std::uint64_t TailLayout::framesIn(std::uint32_t chunk) const noexcept
{
    // The inner minimum keeps the subtraction from wrapping. A tail of 20000 frames in chunks of
    // 8160 gives 8160, 8160, 3680 and then 0.
    return std::min(chunkFrames, tailFrames - std::min(tailFrames, chunk * chunkFrames));
}

TailConverter::TailConverter(const stream::SampleSource& sampleSource, std::uint32_t sampleIndex,
                             std::uint32_t framesPerRead, StreamerCounters& streamerCounters) noexcept
    : source(&sampleSource), sample(sampleIndex), readBlock(framesPerRead), counters(&streamerCounters),
      layout(sampleSource, sampleIndex)
{}

std::optional<TailChunk> TailConverter::convert(std::uint32_t chunk)
{
    // Empty before the first call, which therefore always seeks. After a call that returned
    // nothing it still names the same chunk, so the frames gathered so far are kept.
    if (nextChunk != chunk)
        seek(chunk);
    // Callers ask only for chunks that have frames, which also means there is at least one
    // channel.
    const std::uint64_t wanted = layout.framesIn(chunk);
    while (!exhausted && converted[0].size() < wanted)
        if (!readMore(wanted - converted[0].size()))
            return std::nullopt;

    const auto frames = static_cast<std::ptrdiff_t>(std::min<std::uint64_t>(wanted, converted[0].size()));
    TailChunk result;
    for (auto& channel : converted) {
        result.emplace_back(channel.begin(), channel.begin() + frames);
        channel.erase(channel.begin(), channel.begin() + frames);
    }
    counters->framesProduced += static_cast<std::uint64_t>(frames);
    nextChunk = chunk + 1;
    return result;
}

void TailConverter::seek(std::uint32_t chunk)
{
    // Divides without a remainder, since a chunk is a whole number of granules.
    const std::uint64_t granules = chunk * layout.chunkFrames / static_cast<std::uint64_t>(source->ratioDen);
    readPosition = source->headInfo[sample].headFrames + granules * static_cast<std::uint64_t>(source->ratioNum);
    nextChunk = chunk;
    exhausted = false;
    native.resize(layout.channels);
    converted.assign(layout.channels, {});
    resamplers.assign(layout.channels, dsp::Resampler(source->nativeRate, source->targetRate, source->taps));
    if (resamplers.front().isIdentity())
        return;

    // The filter reaches back before the chunk: into the end of the head, or into frames that must be read again.
    if (chunk > 0) {
        const auto history = static_cast<std::uint32_t>(std::min<std::uint64_t>(source->taps, readPosition));
        // A failed read compares unequal as well, so either way the chunk comes out short.
        exhausted = readNative(readPosition - history, history) != history;
    }
    // For the first chunk the source itself holds the native frames that precede the tail.
    const TailChunk& before = chunk > 0 ? native : source->tails[sample];
    for (std::size_t channel = 0; channel < std::min(layout.channels, before.size()); ++channel)
        resamplers[channel].prime(before[channel]);
}

bool TailConverter::readMore(std::uint64_t missingFrames)
{
    // The extra `taps` frames make up for those the filter needs beyond the last output frame.
    const std::uint64_t missingNative = missingFrames * source->ratioNum / source->ratioDen + source->taps;
    const auto frames =
        readNative(readPosition, static_cast<std::uint32_t>(std::min<std::uint64_t>(missingNative, readBlock)));
    // True only for a read that delivered zero frames. A failed read holds no value, passes this
    // test and sets `exhausted` below.
    if (frames == 0u)
        return false;

    readPosition += frames.value_or(0);
    exhausted = !frames || readPosition >= source->headInfo[sample].frames;
    for (std::size_t channel = 0; channel < layout.channels; ++channel) {
        resamplers[channel].process(std::span(native[channel]).first(frames.value_or(0)), converted[channel]);
        // No more input will come, so the frames still inside the filter are pushed out.
        if (exhausted)
            resamplers[channel].flush(converted[channel]);
    }
    return true;
}

std::optional<std::uint32_t> TailConverter::readNative(std::uint64_t first, std::uint32_t count)
{
    std::array<float*, maxChannels> destination{};
    for (std::size_t channel = 0; channel < layout.channels; ++channel) {
        // Sized for the request, though fewer frames may arrive; `readMore` uses only the number
        // returned.
        native[channel].resize(count);
        destination[channel] = native[channel].data();
    }
    if (source->reader != nullptr) {
        ++counters->sourceReads;
        const auto [status, frames] = source->reader->read(sample, first, count, {destination.data(), layout.channels});
        if (status == stream::TailReader::Status::Delivered)
            return frames;
    }
    ++counters->sourceFailures;
    return std::nullopt;
}

} // namespace bt6::engine
