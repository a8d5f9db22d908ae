/*
 * Takes a sample-set file apart into chunks and puts it together again. Loading keeps the
 * superblock flags, the chunks and the signature payload but drops the directory, because bytes()
 * makes a new one from the chunks as it appends them. entries() lays the chunks out through the
 * same helper, so its offsets and hashes agree with the directory of the finished file.
 */
#include "support/sets/SetImage.h"

#include "format/container/ChunkScan.h"
#include "platform/Files.h"
#include "support/Results.h"

#include <algorithm>

namespace bt6::test {

using namespace fmt;

namespace {

std::vector<DirEntry> appendChunks(Bytes& file, std::span<const SetImage::Chunk> chunks)
{
    std::vector<DirEntry> entries;
    for (const SetImage::Chunk& chunk : chunks) {
        // Taken before the append, as the chunk begins where the file ends so far.
        const std::size_t offset = file.size();
        entries.push_back(
            DirEntry::describe(appendChunk(file, chunk.type, chunk.flags, chunk.uid, chunk.payload), offset));
    }
    return entries;
}

} // namespace

Bytes readFile(const std::string& path)
{
    Bytes bytes;
    if (!fs::readWholeFile(path, bytes))
        throw std::runtime_error("cannot read " + path);
    return bytes;
}

std::string writeFile(const std::string& path, ByteSpan bytes)
{
    auto file = fs::openForWrite(path);
    if (!file || !fs::writeAll(file.get(), bytes, path) || !fs::closeFile(std::move(file), path))
        throw std::runtime_error("cannot write " + path);
    return path;
}

SetImage SetImage::load(const std::string& path)
{
    const Bytes file = readFile(path);
    SetImage image{.superblockFlags = valueOf(parseSuperblock(file)).flags};
    for (const ScannedChunk& chunk : valueOf(scanChunks(file, UINT64_MAX))) {
        Bytes payload(chunk.payload().begin(), chunk.payload().end());
        if (chunk.type == ChunkType::SIGN)
            image.signPayload = std::move(payload);
        else if (chunk.type != ChunkType::DIRC)
            image.chunks.push_back({chunk.type, chunk.flags, chunk.uid, std::move(payload)});
    }
    return image;
}

SetImage::Chunk& SetImage::chunk(ChunkType type)
{
    // With no chunk of the type the index equals the size, and `at` throws.
    return chunks.at(static_cast<std::size_t>(std::ranges::find(chunks, type, &Chunk::type) - chunks.begin()));
}

void SetImage::remove(ChunkType type)
{
    std::erase_if(chunks, [type](const Chunk& chunk) { return chunk.type == type; });
}

std::vector<DirEntry> SetImage::entries() const
{
    // Blank bytes hold the superblock's place, so that the offsets are those of the whole file.
    Bytes file(superblockBytes);
    return appendChunks(file, chunks);
}

Bytes SetImage::bytes() const
{
    Bytes file(superblockBytes);
    const Chunk listing{ChunkType::DIRC, criticalChunkFlag, 0, encodeDirectory(appendChunks(file, chunks))};
    const DirEntry directory = appendChunks(file, {&listing, 1}).front();
    // Comes after the directory is written, so the signature chunk is not listed in it.
    if (signPayload)
        appendChunk(file, ChunkType::SIGN, 0, 0, *signPayload);

    // Made last, since it needs the directory's place and hash and the final size. That size
    // counts the footer, which is appended only afterwards; the superblock then overwrites the
    // blank bytes at the front.
    const Superblock superblock{.flags = superblockFlags,
                                .dir_offset = directory.offset,
                                .dir_length = directory.span(),
                                .dir_hash = directory.content_hash,
                                .file_bytes = file.size() + footerBytes};
    putBytes(file, encodeFooter(footerOf(superblock)));
    std::ranges::copy(encodeSuperblock(superblock), file.begin());
    return file;
}

} // namespace bt6::test
