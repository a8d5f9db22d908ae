#pragma once

#include "models/weights/WeightKeys.h"

namespace bt6::kitsense {

/// The first 128 bytes of a weights container. They are in the clear, and authenticated with the first chunk.
struct ContainerHeader {
    using Bytes = std::array<std::uint8_t, 128>;
    using KeyCheck = std::array<std::uint8_t, 8>;

    std::uint32_t flags = 0;
    KeyCheck keyCheck{};
    fmt::RatchetCipher::Nonce nonce{};

    // The sections of the body, in this order, in bytes.
    std::uint64_t weightsSize = 0;
    std::uint64_t manifestSize = 0;
    std::uint64_t notesSize = 0;
    std::uint64_t extraSize = 0;

    std::uint64_t bodySize() const noexcept { return weightsSize + manifestSize + notesSize + extraSize; }
    std::uint64_t chunkCount() const noexcept;
    std::uint64_t fileSize() const noexcept;

    /// Tells a wrong key from damaged data.
    static KeyCheck keyCheckOf(const WeightKeys::Key& contentKey) noexcept;
};

/// Throws the model error of the first rule that the header breaks.
ContainerHeader decodeContainerHeader(const ContainerHeader::Bytes& bytes);

} // namespace bt6::kitsense
