/*
 * Turns values into CBOR bytes: a head that joins a major type with its additional information,
 * then argument bytes, then content if there is any. Integers, lengths, counts and booleans take
 * the shortest head through appendHead, while floats choose their own width and go straight to
 * appendItem. The free encode functions run a temporary Writer and return its buffer, so their
 * results can be nested in a larger item through writeEncoded.
 */
#include "format/cbor/Writer.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace bt6::fmt::cbor {
namespace {

// Writes the argument highest byte first. For the unsigned value 500 (0x01F4) the loop takes byte
// 1, then byte 0, which gives 19 01 F4.
void appendItem(Bytes& out, Major major, std::uint8_t additional, std::uint64_t argument)
{
    out.push_back(static_cast<std::uint8_t>(static_cast<std::uint8_t>(major) | additional));
    for (std::size_t byte = argumentBytes(additional); byte-- > 0;)
        out.push_back(static_cast<std::uint8_t>(argument >> (8 * byte)));
}

template <class Value>
Bytes encodeWith(void (Writer::*write)(Value), Value value)
{
    Writer writer;
    (writer.*write)(value);
    return writer.take();
}

} // namespace

void appendHead(Bytes& out, Major major, std::uint64_t argument)
{
    appendItem(out, major, shortestInfo(argument), argument);
}

void Writer::writeUnsigned(std::uint64_t value)
{
    appendHead(out, Major::Unsigned, value);
}

void Writer::writeBool(bool value)
{
    appendHead(out, Major::Simple, value ? info::simpleTrue : info::simpleFalse);
}

void Writer::writeFloat(double value)
{
    // NaN is caught first, so all NaNs share one encoding. The branch fixes the width, not the
    // size of the bit pattern: 0.0 has the half pattern 0x0000, which appendHead would shrink to a
    // single byte. 1.5 becomes F9 3E 00, while 0.1 needs all eight bytes.
    if (std::isnan(value))
        appendItem(out, Major::Simple, info::twoBytes, canonicalNan);
    else if (const auto half = exactHalf(value))
        appendItem(out, Major::Simple, info::twoBytes, *half);
    else if (const auto single = exactSingle(value))
        appendItem(out, Major::Simple, info::fourBytes, std::bit_cast<std::uint32_t>(*single));
    else
        appendItem(out, Major::Simple, info::eightBytes, std::bit_cast<std::uint64_t>(value));
}

void Writer::writeText(std::string_view text)
{
    appendHead(out, Major::Text, text.size());
    putText(out, text);
}

void Writer::writeBytes(ByteSpan bytes)
{
    appendHead(out, Major::ByteString, bytes.size());
    writeEncoded(bytes);
}

void Writer::writeEncoded(ByteSpan value)
{
    putBytes(out, value);
}

void Writer::beginArray(std::uint64_t count)
{
    appendHead(out, Major::Array, count);
}

void Writer::beginMap(std::uint64_t pairCount)
{
    appendHead(out, Major::Map, pairCount);
}

Bytes encodeUnsigned(std::uint64_t value)
{
    return encodeWith(&Writer::writeUnsigned, value);
}

Bytes encodeBool(bool value)
{
    return encodeWith(&Writer::writeBool, value);
}

Bytes encodeFloat(double value)
{
    return encodeWith(&Writer::writeFloat, value);
}

Bytes encodeText(std::string_view text)
{
    return encodeWith(&Writer::writeText, text);
}

Bytes encodeBytes(ByteSpan bytes)
{
    return encodeWith(&Writer::writeBytes, bytes);
}

Bytes encodeMap(MetaEntries entries)
{
    // Reorders the local copy only. With shortest heads, numeric key order is also the bytewise
    // order of the encoded keys.
    std::ranges::sort(entries, {}, &MetaEntry::key);
    Writer writer;
    writer.beginMap(entries.size());
    for (const MetaEntry& entry : entries) {
        writer.writeUnsigned(entry.key);
        writer.writeEncoded(entry.value);
    }
    return writer.take();
}

} // namespace bt6::fmt::cbor
