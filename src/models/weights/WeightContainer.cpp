#include "models/weights/WeightContainer.h"

#include "models/ModelFormat.h"
#include "models/weights/ContainerHeader.h"
#include "models/weights/RowOrder.h"
#include "models/weights/TensorManifest.h"
#include "platform/ReadDescriptor.h"

#include <algorithm>

namespace bt6::kitsense {

namespace {

/// The body as a stream of plain bytes. None is handed out before its chunk has proved authentic.
class BodyReader {
public:
    BodyReader(const fs::ReadDescriptor& source, const ContainerHeader& header, fmt::ByteSpan headerBytes,
               const WeightKeys::Key& contentKey)
        : file(source), cipher(contentKey, header.nonce), additional(headerBytes), filePosition(headerBytes.size()),
          bytesInFile(header.bodySize())
    {}

    template <class T>
    WipedVector<T> take(std::size_t byteCount)
    {
        WipedVector<T> section(byteCount / sizeof(T));
        auto* target = reinterpret_cast<std::uint8_t*>(section.data());
        while (byteCount > 0) {
            if (unread.empty())
                openNextChunk();
            const auto count = std::min(byteCount, unread.size());
            target = std::copy_n(unread.begin(), count, target);
            unread = unread.subspan(count);
            byteCount -= count;
        }
        return section;
    }

private:
    void openNextChunk()
    {
        fmt::RatchetCipher::Tag tag;
        chunk.resize(std::min<std::uint64_t>(bytesInFile, format::container::chunkSize));
        require(file.preadAll(tag, filePosition), ModelError::TagCutShort);
        require(file.preadAll(chunk, filePosition + tag.size()), ModelError::ChunkCutShort);
        require(cipher.open(chunk, tag, std::exchange(additional, {})), ModelError::ChunkNotAuthentic);

        filePosition += tag.size() + chunk.size();
        bytesInFile -= chunk.size();
        unread = chunk;
    }

    const fs::ReadDescriptor& file;
    fmt::RatchetCipher cipher;
    fmt::ByteSpan additional;
    std::uint64_t filePosition;
    std::uint64_t bytesInFile;
    WipedBytes chunk;
    fmt::ByteSpan unread;
};

ContainerHeader readHeader(const fs::ReadDescriptor& file, ContainerHeader::Bytes& bytes)
{
    require(static_cast<bool>(file), ModelError::CannotOpen);
    require(file.preadAll(bytes, 0), ModelError::HeaderCutShort);
    const ContainerHeader header = decodeContainerHeader(bytes);

    const auto size = file.size();
    require(size >= 0, ModelError::UnknownFileSize);
    require(std::cmp_greater_equal(size, header.fileSize()), ModelError::FileTooShort);
    require(std::cmp_equal(size, header.fileSize()), ModelError::FileTooLong);
    require(header.flags == format::container::flags, ModelError::UnsupportedFlags);
    require(header.weightsSize != 0, ModelError::NoWeights);
    return header;
}

void indexTensors(std::string_view manifest, const WeightKeys::Key& rowKey, WeightStore& store)
{
    for (const TensorRecord& record : parseTensorManifest(manifest, store.storage.size()))
        if (hasRowOrder(record.view.shape))
            store.rowMaps[record.id()] = makeRowMap(rowOrderSeed(rowKey, record.id()), record.view.shape.front());
    store.tensors = buildTensorTable(manifest, store.storage.size());
}

} // namespace

WeightContainer readWeightContainer(const std::string& path, const WeightKeys& keys)
{
    const auto file = fs::openReadDescriptor(path);
    ContainerHeader::Bytes headerBytes;
    const ContainerHeader header = readHeader(file, headerBytes);
    require(header.keyCheck == ContainerHeader::keyCheckOf(keys.contentKey), ModelError::WrongContentKey);

    BodyReader body(file, header, headerBytes, keys.contentKey);
    WeightContainer container;
    container.store.storage = body.take<float>(header.weightsSize);
    const auto manifest = body.take<std::uint8_t>(header.manifestSize);
    body.take<std::uint8_t>(header.notesSize);
    container.extra = body.take<std::uint8_t>(header.extraSize);

    indexTensors(fmt::asText(manifest), keys.rowKey, container.store);
    return container;
}

} // namespace bt6::kitsense
