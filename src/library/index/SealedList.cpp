/*
 * Writing goes `begin`, the items, then `seal` once, because the checksum covers all bytes before
 * it. Reading verifies that checksum before it hands out an item.
 */
#include "library/index/SealedList.h"

#include "core/bytes/Crc32c.h"
#include "format/Failure.h"

namespace bt6::lib {

using namespace fmt;

Bytes SealedList::begin(std::size_t count) const
{
    Bytes bytes;
    putText(bytes, magic);
    putU32LE(bytes, version);
    putU32LE(bytes, static_cast<std::uint32_t>(count));
    return bytes;
}

void SealedList::seal(Bytes& bytes)
{
    putU32LE(bytes, crc32c::of(bytes));
}

Result<Unit> SealedList::read(ByteSpan bytes, const std::function<bool(ByteCursor&)>& readItem) const
{
    const auto refusal = [&](std::string_view reason) { return failure(ErrorCode::ModelInvalid, title, " ", reason); };

    // The minimum keeps the length from wrapping: 3 bytes give empty content.
    const ByteSpan content = bytes.first(bytes.size() - std::min(bytes.size(), sizeof(std::uint32_t)));
    ByteCursor in(content);
    if (in.text(magic.size()) != magic || in.u32() != version)
        return refusal("has an unknown magic or version");
    if (crc32c::of(content) != readU32(bytes.data() + content.size()))
        return refusal("crc32c fails");

    // A count larger than the data ends at the first item that runs past the content.
    for (std::uint32_t left = in.u32(); left > 0; --left)
        if (!readItem(in) || !in.ok())
            return refusal("holds a malformed record");
    if (!in.ok() || in.remaining() != 0)
        return refusal("does not end with its records");
    return Unit{};
}

} // namespace bt6::lib
