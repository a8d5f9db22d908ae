/*
 * Decodes the fixed-size header of a weights container and derives from its section sizes how many
 * chunks and bytes the whole file takes. decodeContainerHeader reads the fields in stored order
 * through one cursor, and has checkSizesAndFlags bound the sizes before chunkCount adds them up. A
 * header is returned only if it passes each check.
 */
#include "models/weights/ContainerHeader.h"

#include "core/bytes/ByteCursor.h"
#include "models/ModelError.h"
#include "models/ModelFormat.h"

#include <algorithm>

namespace bt6::kitsense {

namespace {

constexpr std::uint64_t mostTextBytes = 16 << 20;
constexpr std::uint64_t mostExtraBytes = 64 << 20;
constexpr std::uint64_t mostWeightBytes = 1ull << 32;

constexpr std::uint32_t knownFlags = 0x1E;
constexpr std::uint32_t requiredFlags = 0x02 | 0x10;
constexpr std::uint32_t opaqueWeightsFlag = 0x04;
// Either of these bits may be set, but not both: 0x12, 0x16 and 0x1A pass, while 0x1E is refused.
constexpr std::uint32_t exclusiveFlags = opaqueWeightsFlag | 0x08;

void checkSizesAndFlags(const ContainerHeader& header)
{
    // Opaque weights may have any length in bytes; others must divide into whole floats.
    require((header.flags & opaqueWeightsFlag) != 0 || header.weightsSize % sizeof(float) == 0,
            ModelError::WeightsNotWholeFloats);
    require(header.manifestSize <= mostTextBytes && header.notesSize <= mostTextBytes, ModelError::TextTooLarge);
    require(header.extraSize <= mostExtraBytes, ModelError::ExtraTooLarge);
    require(header.weightsSize <= mostWeightBytes, ModelError::WeightsTooLarge);
    require((header.flags & ~knownFlags) == 0, ModelError::UnknownFlag);
    require((header.flags & requiredFlags) == requiredFlags, ModelError::RequiredFlagMissing);
    require((header.flags & exclusiveFlags) != exclusiveFlags, ModelError::ConflictingFlags);
}

} // namespace

std::uint64_t ContainerHeader::chunkCount() const noexcept
{
    // Rounds up, so a body one byte longer than a chunk counts as two, and an empty body as none.
    return (bodySize() + format::container::chunkSize - 1) / format::container::chunkSize;
}

std::uint64_t ContainerHeader::fileSize() const noexcept
{
    // Each chunk, a short last one included, brings its own tag.
    return sizeof(Bytes) + bodySize() + chunkCount() * sizeof(fmt::RatchetCipher::Tag);
}

ContainerHeader::KeyCheck ContainerHeader::keyCheckOf(const WeightKeys::Key& contentKey) noexcept
{
    KeyCheck check;
    fmt::blake2bKeyed(check, contentKey, {});
    return check;
}

ContainerHeader decodeContainerHeader(const ContainerHeader::Bytes& bytes)
{
    fmt::ByteCursor in(bytes);
    ContainerHeader header;

    require(in.text(format::container::magic.size()) == format::container::magic, ModelError::WrongMagic);
    require(in.u32() == format::container::version, ModelError::WrongVersion);
    header.flags = in.u32();
    std::ranges::copy(in.bytes(header.keyCheck.size()), header.keyCheck.begin());
    in.skip(format::container::reservedFieldBytes);
    std::ranges::copy(in.bytes(header.nonce.size()), header.nonce.begin());
    require(in.u32() == format::container::chunkSize, ModelError::WrongChunkSize);
    // Kept aside, because it can be compared only once the four sizes are known and bounded.
    const auto statedChunks = in.u64();
    for (auto* size : {&header.weightsSize, &header.manifestSize, &header.notesSize, &header.extraSize})
        *size = in.u64();

    // The limits keep the sum of the sizes far below 64 bits, so the chunk count below cannot come
    // from a wrapped total.
    checkSizesAndFlags(header);
    require(in.u32() == 0, ModelError::ReservedNotZero);
    require(statedChunks == header.chunkCount(), ModelError::WrongChunkCount);
    return header;
}

} // namespace bt6::kitsense
