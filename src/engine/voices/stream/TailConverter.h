#pragma once

#include "dsp/resample/Resampler.h"
#include "engine/voices/stream/StreamerCounters.h"

#include <optional>

namespace bt6::stream {
class SampleSource;
}

namespace bt6::engine {

/// A piece of a sample's tail at the engine's rate: one or two channels of equal length.
using TailChunk = std::vector<std::vector<float>>;

/// How a sample's tail is cut into chunks of about 8192 frames. Each starts on a frame that the native and the
/// engine's rate have in common, so it comes out the same whether or not the one before it was converted.
struct TailLayout {
    TailLayout(const stream::SampleSource& source, std::uint32_t sample) noexcept;

    /// 0 past the last chunk.
    std::uint64_t framesIn(std::uint32_t chunk) const noexcept;

    std::size_t channels;
    std::uint64_t tailFrames;
    std::uint64_t chunkFrames;
};

/// Reads the tail of one sample and converts it to the engine's rate, continuing the head without a seam.
class TailConverter {
public:
    TailConverter(const stream::SampleSource& sampleSource, std::uint32_t sampleIndex, std::uint32_t framesPerRead,
                  StreamerCounters& streamerCounters) noexcept;

    /// Nothing when the reader has no frames just now: ask again later. A chunk that is shorter than the layout says
    /// is the last one that can be read. Chunks in a row are cheapest.
    std::optional<TailChunk> convert(std::uint32_t chunk);

private:
    void seek(std::uint32_t chunk);
    bool readMore(std::uint64_t missingFrames);
    std::optional<std::uint32_t> readNative(std::uint64_t first, std::uint32_t count);

    const stream::SampleSource* source;
    std::uint32_t sample;
    std::uint32_t readBlock;
    StreamerCounters* counters;
    TailLayout layout;

    std::vector<dsp::Resampler> resamplers;
    TailChunk native;
    /// Converted frames from the start of `nextChunk` on.
    TailChunk converted;
    std::optional<std::uint32_t> nextChunk;
    std::uint64_t readPosition = 0;
    bool exhausted = false;
};

} // namespace bt6::engine
