/*
 * Walks a map once and hands each value to the field at its key's position, rewrapping every
 * failure under the caller's code. Nothing is rolled back, so fields read before a failure keep
 * their new values.
 */
#include "format/cbor/SealedMap.h"

namespace bt6::fmt::cbor {

Result<Unit> readSealedMap(ByteSpan bytes, ErrorCode code, const char* subject,
                           std::initializer_list<SealedField> fields)
{
    Reader reader{bytes};
    if (const auto entered = reader.enterMap(); !entered)
        return failure(code, subject, ": not a CBOR map (", entered.error().message, ")");

    std::uint64_t lowestUnseen = 1; // Keys ascend, so one that is skipped never comes.
    for (;;) {
        const auto next = reader.nextMapKey();
        if (!next)
            return failure(code, subject, ": ", next.error().message);
        if (!next->has_value())
            break;
        const std::uint64_t key = **next;
        if (key < 1 || key > fields.size())
            return failure(code, subject, ": unknown key ", key);
        // Key 1 belongs to the first field. The field's own message is passed on without
        // `subject`.
        if (const auto read = std::data(fields)[key - 1](reader); !read)
            return failure(code, read.error().message);
        // With three fields and keys 1 and 3, this stays at 2, which is then reported as missing.
        if (key == lowestUnseen)
            ++lowestUnseen;
    }
    if (const auto finished = reader.finish(); !finished)
        return failure(code, subject, ": trailing bytes (", finished.error().message, ")");
    if (lowestUnseen <= fields.size())
        return failure(code, subject, ": missing key ", lowestUnseen);
    return Unit{};
}

} // namespace bt6::fmt::cbor
