/*
 * Writes sets by giving `layOutAndWrite` a model, a list of payload references and a function that
 * fetches each payload, all inside `produceTarget`, which supplies the sink. Blobs in memory are
 * first turned into such references; a rewrite takes them from the audio chunks of an existing
 * file.
 */
#include "format/Qub6Writer.h"

#include "format/Qub6File.h"
#include "format/write/Layout.h"
#include "format/write/TargetFile.h"

namespace bt6::fmt {
namespace {

/// Every payload is read twice: once so that damage is found before anything is written, and once to copy it.
Result<Unit> rewriteMetadataTo(Qub6Sink& sink, const RewriteSource& source)
{
    BT6_TRY_VALUE(file, Qub6File::open(source.path, source.policy));
    std::vector<PayloadRef> refs;
    for (const ChunkRef& chunk : file.chunks()) {
        if (!isAudioChunk(chunk.type))
            continue;
        // The payload is dropped; only whether it can be read matters in this pass.
        BT6_TRY(file.readChunk(chunk));
        refs.push_back({chunk.uid, chunk.type});
    }

    const auto fetch = [&](std::size_t index, Bytes& scratch) -> Result<ByteSpan> {
        // The lookup is dereferenced unchecked because every reference was taken from this same
        // file's chunks. The returned view lasts only until `scratch` is filled again.
        BT6_TRY_VALUE(payload, file.readChunk(*file.findChunk(refs[index].type, refs[index].uid)));
        scratch = std::move(payload);
        return ByteSpan{scratch};
    };
    // Carries the mark over from the source's superblock, since the new model need not mention it.
    const WriteOptions options{.legacyOrigin = (file.superblock().flags & legacyOriginFlag) != 0};
    return layOutAndWrite(source.model, refs, fetch, options, sink);
}

} // namespace

Result<Unit> writeQub6(const std::string& target, const Qub6Model& model, std::span<const PayloadBlob> blobs,
                       WriteOptions options)
{
    return writeQub6File(target, model, payloadBlobRefs(blobs), fetchFrom(blobs), options);
}

Result<Unit> writeQub6File(const std::string& target, const Qub6Model& model, std::span<const PayloadRef> refs,
                           const PayloadFetch& fetch, WriteOptions options)
{
    return produceTarget(target, [&](Qub6Sink& sink) { return layOutAndWrite(model, refs, fetch, options, sink); });
}

Result<Unit> rewriteQub6Metadata(const std::string& target, const RewriteSource& source)
{
    return produceTarget(target, [&](Qub6Sink& sink) { return rewriteMetadataTo(sink, source); });
}

} // namespace bt6::fmt
