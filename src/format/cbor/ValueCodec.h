#pragma once

#include "format/Failure.h"
#include "format/cbor/Reader.h"
#include "format/cbor/Writer.h"

#include <algorithm>
#include <array>
#include <functional>

namespace bt6::fmt::cbor {

/// How one kind of value is read and written.
template <class Value>
struct ValueCodec {
    std::function<Result<Value>(Reader&)> read;
    std::function<Bytes(const Value&)> encode;
};

ValueCodec<std::uint64_t> asUnsigned();
ValueCodec<bool> asBool();
ValueCodec<double> asFloat();
ValueCodec<std::string> asTextString();
ValueCodec<Bytes> asByteString();

/// A byte string of exactly `size` bytes. Another length fails with `ModelInvalid` under the given name.
template <std::size_t size>
ValueCodec<std::array<std::uint8_t, size>> asFixedBytes(const char* name)
{
    const auto read = [name](Reader& reader) -> Result<std::array<std::uint8_t, size>> {
        BT6_TRY_VALUE(bytes, reader.readBytes());
        if (bytes.size() != size)
            return failure(ErrorCode::ModelInvalid, name, " must be ", size, " bytes (got ", bytes.size(), ")");
        std::array<std::uint8_t, size> value{};
        std::ranges::copy(bytes, value.begin());
        return value;
    };
    return {read, encodeBytes};
}

template <class Value>
ValueCodec<std::vector<Value>> arrayOf(const ValueCodec<Value>& element)
{
    const auto read = [element](Reader& reader) -> Result<std::vector<Value>> {
        BT6_TRY_VALUE(count, reader.enterArray());
        std::vector<Value> values; // Never reserved: the count comes from the file.
        while (values.size() < count) {
            BT6_TRY_VALUE(value, element.read(reader));
            values.push_back(std::move(value));
        }
        return values;
    };
    return {read, [element](const std::vector<Value>& values) { return encodeArray(values, element.encode); }};
}

/// Decodes bytes that hold exactly one value.
template <class Value>
Result<Value> decode(ByteSpan bytes, const ValueCodec<Value>& codec)
{
    Reader reader{bytes};
    BT6_TRY_VALUE(value, codec.read(reader));
    BT6_TRY(reader.finish());
    return std::move(value);
}

/// The value under an extension key; nothing when the key is absent or holds something else.
template <class Value>
std::optional<Value> decodeExtra(const MetaEntries& extras, std::uint64_t key, const ValueCodec<Value>& codec)
{
    const MetaEntry* entry = findExtra(extras, key);
    if (entry == nullptr)
        return std::nullopt;
    auto decoded = decode(entry->value, codec);
    return decoded ? std::optional<Value>{std::move(*decoded)} : std::nullopt;
}

} // namespace bt6::fmt::cbor
