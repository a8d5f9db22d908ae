#pragma once

#include "format/container/DirectorySearch.h"
#include "format/container/PayloadRange.h"
#include "format/model/Qub6Model.h"
#include "format/signature/Provenance.h"

namespace bt6::fmt {

/// An open version-6 sample set: its metadata read and checked, its audio still on disk.
/// Reads are positioned and change nothing, so any number of threads may share one file.
class Qub6File {
public:
    static Result<Qub6File> open(const std::string& path, const Qub6ReaderPolicy& policy = {});

    Qub6File(Qub6File&&) = default;
    Qub6File& operator=(Qub6File&&) = default;

    const Qub6Model& model() const { return setModel; }
    const Provenance& provenance() const { return setProvenance; }
    const Superblock& superblock() const { return head; }
    const Qub6ReaderPolicy& policy() const { return readPolicy; }
    std::uint64_t size() const { return head.file_bytes; }

    DirectorySource directorySource() const { return found.source; }

    /// How a damaged file was recovered, and why a tolerated signature failed.
    const std::vector<std::string>& warnings() const { return found.warnings; }

    /// In file order.
    std::span<const ChunkRef> chunks() const { return found.directory.entries(); }

    /// Null when there is no such chunk.
    const ChunkRef* findChunk(ChunkType type, std::uint64_t uid = 0) const { return found.directory.find(type, uid); }

    /// The whole payload, verified against checksum and directory.
    Result<Bytes> readChunk(const ChunkRef& chunk) const;

    /// The payload for streaming. Only the chunk's header is checked.
    Result<PayloadRange> openChunkPayload(const ChunkRef& chunk) const;

private:
    Qub6File() = default;

    Result<Unit> load(const std::string& path);
    Result<Unit> establishProvenance();
    Result<Provenance> verifySignature() const;

    std::shared_ptr<const fs::ReadDescriptor> descriptor;
    Superblock head;
    FoundDirectory found;
    Qub6Model setModel;
    Provenance setProvenance;
    Qub6ReaderPolicy readPolicy;
};

} // namespace bt6::fmt
