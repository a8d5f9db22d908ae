#pragma once

#include "format/audio/PayloadBlob.h"
#include "format/audio/PayloadHead.h"
#include "format/audio/TailReader.h"
#include "format/model/Qub6Model.h"

#include <memory>

namespace bt6::fmt {

/// A sample set held in memory as whole, uncoded payloads. It never changes, so any number of threads may read at once.
class MemorySampleSource final : public stream::TailReader {
public:
    using Blobs = std::shared_ptr<const std::vector<PayloadBlob>>;

    static Result<std::shared_ptr<MemorySampleSource>> create(const Qub6Model& model, Blobs blobs);

    ReadStatus read(std::uint32_t sample, std::uint64_t first, std::uint32_t count,
                    stream::ChannelSpan destination) override;
    std::uint64_t numFrames(std::uint32_t sample) const override { return geometry(sample).frames; }
    std::uint32_t numChannels(std::uint32_t sample) const override { return geometry(sample).channels; }

    std::size_t sampleCount() const { return samples.size(); }

    /// All zero for a sample that does not exist.
    DecodeGeometry geometry(std::uint32_t sample) const;

    const std::shared_ptr<const Qub6Model>& sharedModel() const { return model; }
    std::span<const PayloadBlob> payloads() const { return *blobs; }

private:
    struct PlainSample {
        ByteSpan pcm; ///< inside `blobs`
        DecodeGeometry geometry;
    };

    MemorySampleSource() = default;
    Result<PlainSample> locate(const SmplEntry& entry) const;

    Blobs blobs;
    std::shared_ptr<const Qub6Model> model;
    std::vector<PlainSample> samples;
};

} // namespace bt6::fmt
