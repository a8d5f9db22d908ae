#pragma once

#include "core/Result.h"
#include "core/bytes/Bytes.h"
#include "format/cbor/Profile.h"

#include <optional>
#include <string_view>
#include <vector>

namespace bt6::fmt::cbor {

/// Reads canonical CBOR and refuses every other encoding. Strings come back as views into the input, which must
/// outlive them. After its first failure a reader is of no further use.
class Reader {
public:
    explicit Reader(ByteSpan bytes) : input(bytes) {}

    Result<std::uint64_t> readUnsigned();
    Result<bool> readBool();
    Result<double> readFloat();
    Result<ByteSpan> readBytes();
    Result<std::string_view> readText();

    /// The bytes of the next whole value, of any type, checked to its end.
    Result<ByteSpan> readRaw();

    /// Returns the element count. The array closes with its last element.
    Result<std::uint64_t> enterArray();

    /// Returns the pair count. The map closes when `nextMapKey` has no more keys.
    Result<std::uint64_t> enterMap();
    Result<std::optional<std::uint64_t>> nextMapKey();

    /// Succeeds when every container is closed and no byte is left.
    Result<Unit> finish() const;

private:
    struct Head {
        Major major = Major::Unsigned;
        std::uint8_t additional = 0;
        std::uint64_t argument = 0;

        bool isFloat() const { return major == Major::Simple && additional >= info::twoBytes; }
    };

    struct OpenContainer {
        bool isMap = false;
        std::uint64_t remaining = 0;
        bool awaitingKey = false;
        std::optional<std::uint64_t> lastKey;
    };

    static Result<double> floatOf(const Head& head);

    Result<Unit> requireValuePosition() const;
    Result<ByteSpan> take(std::uint64_t count);
    Result<Head> readHead();
    Result<Head> readValueHead(Major major, const char* expected);
    Result<Head> readContainerHead(Major major, const char* expected);
    Result<ByteSpan> readString(Major major, const char* expected);
    Result<std::uint64_t> readKeyAfter(std::optional<std::uint64_t> previous);
    Result<Unit> skipValue(std::size_t depth);
    Result<Unit> skipElements(const Head& container, std::size_t depth);
    void completeItem();

    ByteSpan input;
    std::size_t position = 0;
    std::vector<OpenContainer> open;
};

} // namespace bt6::fmt::cbor
