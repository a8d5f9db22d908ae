#pragma once

#include "core/Result.h"
#include "core/bytes/Bytes.h"

#include <span>

namespace bt6::fmt {

/// The bytes of one FLAC stream, wherever they lie.
class FlacPayloadSource {
public:
    virtual ~FlacPayloadSource() = default;

    /// Returns how many bytes it copied: 0 at or past the end.
    virtual Result<std::size_t> read(std::uint64_t offset, std::span<std::uint8_t> destination) = 0;
    virtual std::uint64_t size() const = 0;
};

/// A FLAC stream in memory that outlives this view of it.
class MemoryFlacSource final : public FlacPayloadSource {
public:
    explicit MemoryFlacSource(ByteSpan stream) : bytes(stream) {}

    Result<std::size_t> read(std::uint64_t offset, std::span<std::uint8_t> destination) override;
    std::uint64_t size() const override { return bytes.size(); }

private:
    ByteSpan bytes;
};

} // namespace bt6::fmt
