#pragma once

#include "format/Qub6File.h"
#include "format/audio/PayloadHead.h"
#include "format/audio/TailReader.h"

#include <memory>
#include <mutex>

namespace bt6::fmt {

class HeadCache;
class TailStreams;
struct SampleRecord;

/// The audio of an open version-6 set. Opening checks every sample against its payloads and decodes and verifies
/// every head; a head leaves memory once it has been read to its end. Tails stream from the file, unverified.
/// Reads from several threads take turns.
class Qub6SampleSource final : public stream::TailReader {
public:
    static Result<std::unique_ptr<Qub6SampleSource>> open(const std::string& path, const Qub6ReaderPolicy& policy = {});
    static Result<std::unique_ptr<Qub6SampleSource>> open(Qub6File openFile);

    ~Qub6SampleSource() override;

    ReadStatus read(std::uint32_t sample, std::uint64_t first, std::uint32_t count,
                    stream::ChannelSpan destination) override;
    std::uint64_t numFrames(std::uint32_t sample) const override;
    std::uint32_t numChannels(std::uint32_t sample) const override;

    std::size_t size() const;

    /// These answer 0 for a sample that does not exist.
    std::uint32_t sampleRate(std::uint32_t sample) const;
    std::uint16_t bits(std::uint32_t sample) const;
    std::uint64_t headFrames(std::uint32_t sample) const;

    const Qub6File& file() const { return setFile; }

    /// Why the last failed `read` failed.
    Error lastError() const;

    /// Memory taken by the decoded heads that nobody has read to their end.
    std::size_t cachedHeadBytes() const;

private:
    explicit Qub6SampleSource(Qub6File openFile);

    const SampleRecord& recordAt(std::uint32_t sample) const;
    Result<std::uint32_t> readPacked(const SampleRecord& record, std::uint64_t first, std::uint32_t count);
    void deliver(const SampleRecord& record, std::uint32_t frames, stream::ChannelSpan destination, std::size_t offset);

    Qub6File setFile;
    std::vector<SampleRecord> records;

    mutable std::mutex mutex; ///< Guards everything below.
    std::unique_ptr<HeadCache> heads;
    std::unique_ptr<TailStreams> tails;
    Bytes packedScratch;
    std::vector<float> floatScratch;
    Error lastReadError;
};

} // namespace bt6::fmt
