#pragma once

#include "format/cbor/MetaEntry.h"
#include "format/cbor/Profile.h"

#include <iterator>
#include <span>
#include <string>
#include <string_view>

namespace bt6::fmt::cbor {

/// Appends the shortest head for an integer, a string length or an element count.
void appendHead(Bytes& out, Major major, std::uint64_t argument);

/// Writes canonical CBOR. The caller follows `beginArray` and `beginMap` with as many items as it announced, and
/// writes map keys with `writeUnsigned` in ascending order; `encodeMap` does that for it.
class Writer {
public:
    void writeUnsigned(std::uint64_t value);
    void writeBool(bool value);
    void writeFloat(double value);
    void writeText(std::string_view text);
    void writeBytes(ByteSpan bytes);

    /// Appends bytes that already hold one encoded value.
    void writeEncoded(ByteSpan value);

    void beginArray(std::uint64_t count);
    void beginMap(std::uint64_t pairCount);

    Bytes take() { return std::move(out); }

private:
    Bytes out;
};

Bytes encodeUnsigned(std::uint64_t value);
Bytes encodeBool(bool value);
Bytes encodeFloat(double value);
Bytes encodeText(std::string_view text);
Bytes encodeBytes(ByteSpan bytes);

/// A map of the entries in key order. Their keys must be unique.
Bytes encodeMap(MetaEntries entries);

template <class Elements, class Encode>
Bytes encodeArray(const Elements& elements, const Encode& encodeElement)
{
    Writer writer;
    writer.beginArray(std::size(elements));
    for (const auto& element : elements)
        writer.writeEncoded(encodeElement(element));
    return writer.take();
}

} // namespace bt6::fmt::cbor
