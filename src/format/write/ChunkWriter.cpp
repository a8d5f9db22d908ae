/*
 * Appends framed chunks behind a placeholder for the superblock, notes a directory entry for each,
 * and at the end fills in the superblock from those notes. Calls run begin, then write for each
 * chunk, then finish; after a failure the offset may no longer match the sink, so writing must
 * stop.
 */
#include "format/write/ChunkWriter.h"

#include "format/container/Superblock.h"

namespace bt6::fmt {

Result<Unit> ChunkWriter::begin()
{
    offset = superblockBytes;
    return sink.append(Bytes(superblockBytes));
}

Result<Unit> ChunkWriter::write(ChunkType type, std::uint32_t flags, std::uint64_t uid, ByteSpan payload)
{
    Bytes framed;
    // The entry takes the offset before it moves on, which is where this chunk starts.
    entries.push_back(DirEntry::describe(appendChunk(framed, type, flags, uid, payload), offset));
    offset += framed.size();
    return sink.append(framed);
}

Result<Unit> ChunkWriter::finish(std::uint32_t superblockFlags)
{
    // A carried chunk may clash with another. No reader would open that file, so it must not replace a good one.
    BT6_TRY(Directory::validate(entries, offset + footerBytes));
    // Encoded before write adds the directory's own entry, so the directory does not list itself;
    // that entry then feeds the superblock.
    BT6_TRY(write(ChunkType::DIRC, defaultChunkFlags(ChunkType::DIRC), 0, encodeDirectory(entries)));
    const DirEntry& directory = entries.back();
    const Superblock superblock{.flags = superblockFlags,
                                .dir_offset = directory.offset,
                                .dir_length = directory.span(),
                                .dir_hash = directory.content_hash,
                                .file_bytes = offset + footerBytes};
    BT6_TRY(sink.append(encodeFooter(footerOf(superblock))));
    return sink.writeHead(encodeSuperblock(superblock));
}

} // namespace bt6::fmt
