#pragma once

#include "format/container/Directory.h"
#include "format/container/Superblock.h"

#include <optional>

namespace bt6::test {

fmt::Bytes readFile(const std::string& path);

/// Returns `path`.
std::string writeFile(const std::string& path, fmt::ByteSpan bytes);

/// A sample-set file as a list of chunks that a test may change at will. Putting it together again makes every
/// checksum, hash and pointer right, as a careful forger would.
struct SetImage {
    struct Chunk {
        fmt::ChunkType type{};
        std::uint32_t flags = 0;
        std::uint64_t uid = 0;
        fmt::Bytes payload;

        bool operator==(const Chunk&) const = default;
    };

    std::uint32_t superblockFlags = 0;
    std::vector<Chunk> chunks;
    std::optional<fmt::Bytes> signPayload;

    static SetImage load(const std::string& path);

    /// The first chunk of the type.
    Chunk& chunk(fmt::ChunkType type);
    void remove(fmt::ChunkType type);

    std::vector<fmt::DirEntry> entries() const;
    fmt::Bytes bytes() const;
    std::string save(const std::string& path) const { return writeFile(path, bytes()); }
};

} // namespace bt6::test
