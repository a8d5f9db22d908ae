#pragma once

#include "format/Qub6File.h"
#include "format/audio/FlacPayloadSource.h"
#include "format/audio/PayloadBlob.h"
#include "format/audio/PayloadHead.h"
#include "library/features/AnalysisAudio.h"

// Reading only as much of a set's audio as a measurement needs. Not the audio thread.
namespace bt6::lib {

/// The start of one sample, in mono.
struct Pa6 {
    std::vector<float> samples;
    int sampleRate = analysisRate;
};

/// What measuring has read.
struct ReadTally {
    std::uint64_t bytes = 0;
    std::uint32_t reads = 0;
};

/// One audio payload, in a file or in memory. Its origin and the tally must outlive it.
class OpenPayload {
public:
    static fmt::Result<OpenPayload> open(const fmt::Qub6File& file, fmt::ChunkType type, std::uint64_t uid,
                                         ReadTally& tally);
    static fmt::Result<OpenPayload> open(std::span<const fmt::PayloadBlob> blobs, fmt::ChunkType type,
                                         std::uint64_t uid, ReadTally& tally);

    const fmt::PayloadHead& head() const noexcept { return payloadHead; }

    /// Packed PCM of frames that all lie in the payload, counted from its start.
    fmt::Result<fmt::Bytes> read(std::uint64_t first, std::uint32_t count);

private:
    class Body;
    using ReadAt = std::function<fmt::Result<std::size_t>(std::uint64_t offset, std::span<std::uint8_t>)>;

    static fmt::Result<OpenPayload> open(ReadAt readAt, std::uint64_t length, ReadTally& tally);

    fmt::PayloadHead payloadHead;
    std::shared_ptr<fmt::FlacPayloadSource> body;
    ReadTally* tally = nullptr;
};

/// The mean of the channels; empty without a whole frame.
std::vector<float> decodeToMono(fmt::ByteSpan pcm, int bits, int channels);

// The first five seconds that a sample plays. One that cannot be read gives no audio.
Pa6 readSamplePrefix(const fmt::SmplEntry& sample, std::span<const fmt::PayloadBlob> blobs);
Pa6 readStoredPrefix(const fmt::SmplEntry& sample, const fmt::Qub6File& file);

/// The layer's recordings are those of a room microphone.
bool isRoomLayer(const fmt::LayerEntry& layer) noexcept;

} // namespace bt6::lib
