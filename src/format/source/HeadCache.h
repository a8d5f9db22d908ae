#pragma once

#include "format/source/SampleRecord.h"

#include <list>

namespace bt6::fmt {

/// Decoded and verified sample heads, each kept until it has been read to its end. One thread at a time.
class HeadCache {
public:
    explicit HeadCache(const Qub6File& setFile) : file(setFile) {}

    /// Decodes the heads, several at a time, and keeps them, however many are kept already.
    Result<Unit> preload(std::span<const SampleRecord> records);

    /// Packed PCM of frames that all lie in the sample's head.
    Result<Unit> read(const SampleRecord& record, std::uint64_t first, std::uint32_t count, Bytes& out);

    std::size_t bytesHeld() const;

private:
    struct Entry {
        std::uint64_t uid = 0;
        Bytes packed;
    };

    const Qub6File& file;
    std::list<Entry> entries; ///< Least recently used first.
};

} // namespace bt6::fmt
