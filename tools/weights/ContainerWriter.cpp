/*
 * Turns a checkpoint into an encrypted weights file. layOutContainer reorders rows and gathers
 * weights, manifest and extra payload; sealContainer joins them, derives the nonce, and writes the
 * header followed by the sealed chunks. Both steps need the same keys, which writeWeights loads
 * once.
 */
#include "weights/ContainerWriter.h"

#include "models/ModelFormat.h"
#include "models/separator/TensorIds.h"
#include "models/weights/ContainerHeader.h"
#include "models/weights/RowOrder.h"

#include <algorithm>

namespace bt6::weights {

namespace {

using namespace kitsense;

// Fields are id, byte offset, value count, rank and dimensions. A 2 by 3 tensor with id 7 at
// offset 4096 gives "7 4096 6 2 2 3".
std::string manifestLine(std::uint32_t id, std::size_t byteOffset, const Tensor& tensor)
{
    std::string line = std::to_string(id);
    for (const std::size_t field : {byteOffset, tensor.values.size(), tensor.shape.size()})
        line.append(" ").append(std::to_string(field));
    for (const int dimension : tensor.shape)
        line.append(" ").append(std::to_string(dimension));
    return line + '\n';
}

// Row r moves to row rowMap[r], so the entries must be valid row numbers. An empty map leaves the
// tensor as it is.
std::vector<float> inStoredOrder(const Tensor& tensor, std::span<const int> rowMap)
{
    std::vector<float> stored = tensor.values;
    const std::ptrdiff_t length = tensor.rowLength();
    for (std::ptrdiff_t row = 0; row < std::ssize(rowMap); ++row)
        std::copy_n(tensor.values.begin() + row * length, length, stored.begin() + rowMap[row] * length);
    return stored;
}

// The order of these calls is the file layout. The nonce must already be set.
fmt::Bytes encodeHeader(const ContainerHeader& header)
{
    fmt::Bytes out;
    fmt::putText(out, format::container::magic);
    fmt::putU32LE(out, format::container::version);
    fmt::putU32LE(out, header.flags);
    fmt::putBytes(out, header.keyCheck);
    fmt::putZeros(out, format::container::reservedFieldBytes);
    fmt::putBytes(out, header.nonce);
    fmt::putU32LE(out, format::container::chunkSize);
    for (const auto count :
         {header.chunkCount(), header.weightsSize, header.manifestSize, header.notesSize, header.extraSize})
        fmt::putU64LE(out, count);
    fmt::padTo(out, sizeof(ContainerHeader::Bytes));
    return out;
}

} // namespace

ContainerBody layOutContainer(const Checkpoint& separator, fmt::Bytes kitSensePayload, const WeightKeys& keys)
{
    ContainerBody body{.extra = std::move(kitSensePayload)};
    std::map<std::uint32_t, WipedVector<int>> rowMaps;
    for (const auto& [id, tensor] : separator) {
        // The map runs in ascending id order, so a bias must have a higher id than its matrix to
        // find the row map stored here. Seeding with the id gives each matrix its own seed input.
        if (hasRowOrder(tensor.shape))
            rowMaps[id] = rowMaps[tensorId::biasOf(id)] = makeRowMap(rowOrderSeed(keys.rowKey, id), tensor.rows());
        // A bias of shape {256} has 256 rows of length 1, so it moves value by value with a
        // 256-row matrix. Tensors without a map get an empty one here and pass.
        if (!rowMaps[id].empty() && std::ssize(rowMaps[id]) != tensor.rows())
            throw std::runtime_error("bias " + std::to_string(id) + " does not fit its matrix");

        // The manifest line comes before the floats are appended, while the size of `weights` is
        // still this tensor's offset. After a first tensor of 6 floats, the second starts at 24.
        body.manifest += manifestLine(id, body.weights.size(), tensor);
        putFloats(body.weights, inStoredOrder(tensor, rowMaps[id]));
    }
    return body;
}

fmt::Bytes sealContainer(const ContainerBody& body, const WeightKeys& keys)
{
    ContainerHeader header{.flags = format::container::flags,
                           .keyCheck = ContainerHeader::keyCheckOf(keys.contentKey),
                           .weightsSize = body.weights.size(),
                           .manifestSize = body.manifest.size(),
                           .extraSize = body.extra.size()};
    fmt::Bytes plain;
    plain.reserve(header.bodySize());
    for (const fmt::ByteSpan section :
         {fmt::ByteSpan(body.weights), fmt::asBytes(body.manifest), fmt::ByteSpan(body.extra)})
        fmt::putBytes(plain, section);
    // The digest needs the whole plain body, and both the header and the cipher need the digest,
    // so it comes before them.
    fmt::blake2bKeyed(header.nonce, plain, keys.contentKey);

    fmt::Bytes file = encodeHeader(header);
    file.reserve(header.fileSize());
    fmt::RatchetCipher cipher(keys.contentKey, header.nonce);
    for (std::size_t done = 0; done < plain.size(); done += format::container::chunkSize) {
        const std::span chunk(&plain[done], std::min<std::size_t>(format::container::chunkSize, plain.size() - done));
        // At the first chunk `file` holds just the header, which is passed to seal along with it;
        // later chunks pass an empty span. The result of seal precedes its chunk in the file, and
        // the chunk is appended only after sealing.
        fmt::putBytes(file, cipher.seal(chunk, done == 0 ? fmt::ByteSpan(file) : fmt::ByteSpan()));
        fmt::putBytes(file, chunk);
    }
    return file;
}

void writeWeights(const std::string& modelFolder, const Checkpoint& separator, fmt::Bytes kitSensePayload)
{
    const auto keys = WeightKeys::fromSettings();
    writeFile(modelFolder + '/' + std::string(format::container::fileName),
              sealContainer(layOutContainer(separator, std::move(kitSensePayload), keys), keys));
}

} // namespace bt6::weights
