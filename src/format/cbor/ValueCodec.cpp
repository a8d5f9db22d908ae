/*
 * Pairs the Reader method for each basic type with its matching encoder, so that schemas can treat
 * them alike.
 */
#include "format/cbor/ValueCodec.h"

namespace bt6::fmt::cbor {

ValueCodec<std::uint64_t> asUnsigned()
{
    return {&Reader::readUnsigned, encodeUnsigned};
}

ValueCodec<bool> asBool()
{
    return {&Reader::readBool, encodeBool};
}

ValueCodec<double> asFloat()
{
    return {&Reader::readFloat, encodeFloat};
}

ValueCodec<std::string> asTextString()
{
    // readText returns a view into the input, so the text is copied to let the result outlive
    // those bytes.
    const auto read = [](Reader& reader) -> Result<std::string> {
        BT6_TRY_VALUE(text, reader.readText());
        return std::string{text};
    };
    return {read, encodeText};
}

ValueCodec<Bytes> asByteString()
{
    const auto read = [](Reader& reader) -> Result<Bytes> {
        BT6_TRY_VALUE(bytes, reader.readBytes());
        return Bytes(bytes.begin(), bytes.end());
    };
    return {read, encodeBytes};
}

} // namespace bt6::fmt::cbor
