#pragma once

#include "format/audio/FlacStreamCursor.h"
#include "format/source/SampleRecord.h"

#include <list>

namespace bt6::fmt {

/// Reads sample tails from the file, keeping the FLAC decoders of the last few open. One thread at a time.
class TailStreams {
public:
    /// Packed PCM of frames that all lie in the sample's tail; `first` counts from the tail's start.
    Result<Unit> read(const SampleRecord& record, std::uint64_t first, std::uint32_t count, Bytes& out);

private:
    class PayloadByteSource final : public FlacPayloadSource {
    public:
        explicit PayloadByteSource(PayloadRange payloadBody) : body(std::move(payloadBody)) {}

        Result<std::size_t> read(std::uint64_t offset, std::span<std::uint8_t> destination) override
        {
            return body.readAt(offset, destination);
        }
        std::uint64_t size() const override { return body.length; }

    private:
        PayloadRange body;
    };

    struct Entry {
        std::uint64_t uid = 0;
        PayloadByteSource source;
        FlacStreamCursor cursor;
    };

    Result<FlacStreamCursor*> cursorFor(const SampleRecord& record);

    std::list<Entry> entries; ///< Least recently used first.
};

} // namespace bt6::fmt
