/*
 * Pulls values one at a time from a byte span, keeping the offset in `position` and the containers
 * being read in `open`. Typed reads go through readValueHead, which refuses a value where a key is
 * due, and readHead, which enforces the shortest head. completeItem then reports the finished
 * value to the container around it. In a map the caller alternates nextMapKey with one value read
 * until no key comes back. readRaw instead walks a value recursively, under the same rules for
 * heads, keys, floats and depth but without touching `open`.
 */
#include "format/cbor/Reader.h"

#include "format/Failure.h"

#include <bit>
#include <cmath>

namespace bt6::fmt::cbor {
namespace {

Error notCanonical(const char* message)
{
    return failure(ErrorCode::CborNonCanonical, message);
}

Error wrongType(const char* message)
{
    return failure(ErrorCode::CborType, message);
}

Error tooDeep()
{
    return failure(ErrorCode::CborDepth, "container nesting exceeds depth ", maxDepth);
}

Result<Unit> checkFirstByte(Major major, std::uint8_t additional)
{
    if (major == Major::Tag)
        return failure(ErrorCode::CborTag, "CBOR tag encountered — the restricted profile's tag allowlist is empty");
    if (additional == info::indefinite)
        return notCanonical("indefinite-length item (definite-length only)");
    // Only 28 to 30 can be caught here. argumentBytes would make 16 bytes or more of them, too
    // many for a 64-bit argument.
    if (additional > info::eightBytes)
        return wrongType("reserved CBOR additional-info value");
    if (major == Major::Simple && additional == info::oneByte)
        return wrongType("extended simple value (profile allows false/true only)");
    if (major == Major::Simple && additional < info::oneByte && additional != info::simpleFalse &&
        additional != info::simpleTrue)
        return wrongType("unsupported simple value (profile allows false/true only)");
    return Unit{};
}

} // namespace

Result<std::uint64_t> Reader::readUnsigned()
{
    BT6_TRY_VALUE(head, readValueHead(Major::Unsigned, "expected unsigned integer"));
    completeItem();
    return head.argument;
}

Result<bool> Reader::readBool()
{
    constexpr auto expected = "expected boolean";
    BT6_TRY_VALUE(head, readValueHead(Major::Simple, expected));
    // Of the simple values, checkFirstByte passes only false, true and the three float widths, so
    // whatever is not a float here is a boolean.
    if (head.isFloat())
        return wrongType(expected);
    completeItem();
    return head.additional == info::simpleTrue;
}

Result<double> Reader::readFloat()
{
    constexpr auto expected = "expected float";
    BT6_TRY_VALUE(head, readValueHead(Major::Simple, expected));
    if (!head.isFloat())
        return wrongType(expected);
    completeItem();
    return floatOf(head);
}

Result<ByteSpan> Reader::readBytes()
{
    return readString(Major::ByteString, "expected byte string");
}

Result<std::string_view> Reader::readText()
{
    BT6_TRY_VALUE(bytes, readString(Major::Text, "expected text string"));
    return asText(bytes);
}

Result<ByteSpan> Reader::readRaw()
{
    BT6_TRY(requireValuePosition());
    const std::size_t start = position;
    // The depth is the one the value would have if it were entered. With two containers open, a
    // raw container counts as the third, may hold a fourth, and fails at a fifth.
    BT6_TRY(skipValue(open.size() + 1));
    completeItem();
    return input.subspan(start, position - start);
}

Result<std::uint64_t> Reader::enterArray()
{
    BT6_TRY_VALUE(head, readContainerHead(Major::Array, "expected array"));
    // An empty array has no last element to close it, and counting one down from zero would wrap,
    // so it is completed without being opened.
    if (head.argument == 0)
        completeItem();
    else
        open.push_back({.isMap = false, .remaining = head.argument, .awaitingKey = false, .lastKey = {}});
    return head.argument;
}

Result<std::uint64_t> Reader::enterMap()
{
    BT6_TRY_VALUE(head, readContainerHead(Major::Map, "expected map"));
    // Even an empty map is opened, so the caller must call nextMapKey once to close it.
    open.push_back({.isMap = true, .remaining = head.argument, .awaitingKey = true, .lastKey = {}});
    return head.argument;
}

Result<std::optional<std::uint64_t>> Reader::nextMapKey()
{
    if (open.empty() || !open.back().isMap)
        return wrongType("nextMapKey outside a map");
    OpenContainer& map = open.back();
    if (!map.awaitingKey)
        return wrongType("map value expected, not a key");
    if (map.remaining == 0) {
        // The map must be popped before completeItem runs, so that the count goes down in its
        // parent and not in the map itself.
        open.pop_back();
        completeItem();
        return std::optional<std::uint64_t>{};
    }
    BT6_TRY_VALUE(key, readKeyAfter(map.lastKey));
    map.lastKey = key;
    // From here only a value is accepted; completeItem asks for a key again once that value is
    // done.
    map.awaitingKey = false;
    return map.lastKey;
}

Result<Unit> Reader::finish() const
{
    if (!open.empty())
        return notCanonical("unterminated container");
    if (position != input.size())
        return notCanonical("trailing bytes after CBOR value");
    return Unit{};
}

Result<double> Reader::floatOf(const Head& head)
{
    const bool isHalf = head.additional == info::twoBytes;
    const bool isSingle = head.additional == info::fourBytes;
    const double value = isHalf ? halfToDouble(static_cast<std::uint16_t>(head.argument))
                         : isSingle
                             ? static_cast<double>(std::bit_cast<float>(static_cast<std::uint32_t>(head.argument)))
                             : std::bit_cast<double>(head.argument);
    // Must precede the checks below, as exactHalf and exactSingle are not meant for NaN. Only the
    // half with the canonical bits passes.
    if (std::isnan(value) && !(isHalf && head.argument == canonicalNan))
        return notCanonical("non-canonical NaN (must be f9 7e00)");
    // 1.5 stored as the single 0x3FC00000 is refused, because the half 0x3E00 holds it.
    if (isSingle && exactHalf(value))
        return notCanonical("float not in shortest form (fits half)");
    // Whatever fits a half also fits a single, so this one test covers both shorter forms.
    if (!isHalf && !isSingle && exactSingle(value))
        return notCanonical("float not in shortest form (fits single)");
    return value;
}

Result<Unit> Reader::requireValuePosition() const
{
    if (!open.empty() && open.back().awaitingKey)
        return wrongType("map key expected (use nextMapKey)");
    return Unit{};
}

Result<ByteSpan> Reader::take(std::uint64_t count)
{
    // Compares with what is left instead of adding to `position`, since a huge count from the
    // input could wrap the sum.
    if (count > input.size() - position)
        return notCanonical("truncated CBOR item");
    position += count;
    return input.subspan(position - count, count);
}

Result<Reader::Head> Reader::readHead()
{
    BT6_TRY_VALUE(first, take(1));
    const auto major = static_cast<Major>(first[0] & ~info::mask);
    const auto additional = static_cast<std::uint8_t>(first[0] & info::mask);
    BT6_TRY(checkFirstByte(major, additional));

    BT6_TRY_VALUE(following, take(argumentBytes(additional)));
    // Arguments are big-endian: the bytes 19 01 00 give 256. With no bytes following, the low five
    // bits are the argument.
    std::uint64_t argument = following.empty() ? additional : 0;
    for (const std::uint8_t byte : following)
        argument = argument << 8 | byte;
    // Floats are exempt because their argument is a bit pattern: 0.0 as f9 0000 would look like an
    // overlong zero. floatOf checks their length instead.
    if (major != Major::Simple && additional != shortestInfo(argument))
        return notCanonical("integer/length not in shortest form");
    return Head{major, additional, argument};
}

Result<Reader::Head> Reader::readValueHead(Major major, const char* expected)
{
    BT6_TRY(requireValuePosition());
    BT6_TRY_VALUE(head, readHead());
    // The head is already consumed at this point, so a caller cannot try another type after a
    // mismatch.
    if (head.major != major)
        return wrongType(expected);
    return head;
}

Result<Reader::Head> Reader::readContainerHead(Major major, const char* expected)
{
    // Repeated in readValueHead, but needed before the depth test so that a forgotten nextMapKey
    // is reported as such.
    BT6_TRY(requireValuePosition());
    if (open.size() == maxDepth)
        return tooDeep();
    return readValueHead(major, expected);
}

Result<ByteSpan> Reader::readString(Major major, const char* expected)
{
    BT6_TRY_VALUE(head, readValueHead(major, expected));
    // May close containers but leaves `position` alone, so take() still continues right behind the
    // head.
    completeItem();
    return take(head.argument);
}

Result<std::uint64_t> Reader::readKeyAfter(std::optional<std::uint64_t> previous)
{
    // Uses readHead directly, because readValueHead refuses to read where a key is due. Comparing
    // with the previous key alone finds every duplicate, since keys must rise.
    BT6_TRY_VALUE(head, readHead());
    if (head.major != Major::Unsigned)
        return wrongType("map keys must be unsigned integers");
    if (previous && head.argument == *previous)
        return failure(ErrorCode::CborDuplicateKey, "duplicate map key");
    if (previous && head.argument < *previous)
        return notCanonical("map keys not in ascending order");
    return head.argument;
}

Result<Unit> Reader::skipValue(std::size_t depth)
{
    BT6_TRY_VALUE(head, readHead());
    if (head.major == Major::Array || head.major == Major::Map)
        return skipElements(head, depth);
    if (head.major == Major::ByteString || head.major == Major::Text) {
        BT6_TRY(take(head.argument));
    } else if (head.isFloat()) {
        // Called only for its checks; the value is dropped.
        BT6_TRY(floatOf(head));
    }
    return Unit{};
}

Result<Unit> Reader::skipElements(const Head& container, std::size_t depth)
{
    if (depth > maxDepth)
        return tooDeep();
    std::optional<std::uint64_t> lastKey;
    // The count comes from the input, but each element takes at least one byte, so a false count
    // ends in a truncation error.
    for (std::uint64_t element = 0; element < container.argument; ++element) {
        if (container.major == Major::Map) {
            BT6_TRY_VALUE(key, readKeyAfter(lastKey));
            lastKey = key;
        }
        BT6_TRY(skipValue(depth + 1));
    }
    return Unit{};
}

void Reader::completeItem()
{
    // Closing an array completes an element of its parent, so this can cascade: in [[7]], reading
    // 7 closes both arrays. A map stops the loop, since only nextMapKey closes it.
    while (!open.empty()) {
        OpenContainer& container = open.back();
        --container.remaining;
        container.awaitingKey = container.isMap;
        if (container.isMap || container.remaining > 0)
            return;
        open.pop_back();
    }
}

} // namespace bt6::fmt::cbor
