#pragma once

#include "format/container/Directory.h"
#include "format/write/Qub6Sink.h"

namespace bt6::fmt {

/// Lays chunks down one after another and closes the file with directory, footer and superblock. The superblock is
/// written last, so a file that was cut short never passes for a sample set.
class ChunkWriter {
public:
    explicit ChunkWriter(Qub6Sink& output) : sink(output) {}

    Result<Unit> begin();
    Result<Unit> write(ChunkType type, std::uint32_t flags, std::uint64_t uid, ByteSpan payload);
    Result<Unit> finish(std::uint32_t superblockFlags);

private:
    Qub6Sink& sink;
    std::uint64_t offset = 0;
    std::vector<DirEntry> entries;
};

} // namespace bt6::fmt
