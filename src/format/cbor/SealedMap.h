#pragma once

#include "format/cbor/ValueCodec.h"

#include <initializer_list>

namespace bt6::fmt::cbor {

using SealedField = std::function<Result<Unit>(Reader&)>;

template <class Value>
SealedField readInto(Value& destination, const ValueCodec<Value>& codec)
{
    return [&destination, codec](Reader& reader) -> Result<Unit> {
        BT6_TRY_VALUE(value, codec.read(reader));
        destination = std::move(value);
        return Unit{};
    };
}

/// Reads a map that holds exactly the keys 1 to n, one for each field. Unlike ordinary records it has no room for
/// extensions. Every failure has `code`; `subject` starts the message.
Result<Unit> readSealedMap(ByteSpan bytes, ErrorCode code, const char* subject,
                           std::initializer_list<SealedField> fields);

} // namespace bt6::fmt::cbor
