/*
 * Judges from the status and headers alone whether an answer carries the wanted rest of a file.
 * The two parsing helpers refuse anything irregular, so a malformed header counts as a mismatch
 * and is never read as zero.
 */
#include "store/http/HttpResponse.h"

#include <charconv>
#include <string_view>

namespace bt6::core::store {
namespace {

bool readDecimal(std::string_view text, std::uint64_t& out)
{
    if (text.empty())
        return false;
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    // A number too large for 64 bits comes back as an error instead of wrapping round.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    return error == std::errc{} && end == text.data() + text.size();
}

/// "bytes first-last/total".
bool readContentRange(std::string_view text, std::uint64_t& first, std::uint64_t& last, std::uint64_t& total)
{
    constexpr std::string_view unit = "bytes ";
    if (!text.starts_with(unit))
        return false;
    text.remove_prefix(unit.size());
    const auto dash = text.find('-');
    const auto slash = text.find('/');
    if (dash == text.npos || slash == text.npos || slash < dash)
        return false;
    return readDecimal(text.substr(0, dash), first) && readDecimal(text.substr(dash + 1, slash - dash - 1), last)
        && readDecimal(text.substr(slash + 1), total);
}

} // namespace

bool HttpResponse::matchesRange(std::uint64_t offset, std::uint64_t size) const
{
    if (size == 0 || offset >= size)
        return false;
    if (!contentEncoding.empty() && contentEncoding != "identity")
        return false;
    if (!contentLength.empty()) {
        std::uint64_t length = 0;
        if (!readDecimal(contentLength, length) || length != size - offset)
            return false;
    }
    // A 200 carries the whole file, so it cannot serve a resume.
    if (status == 200)
        return offset == 0 && contentRange.empty();
    if (status != 206)
        return false;
    std::uint64_t first = 0, last = 0, total = 0;
    // For offset 100 and size 500, "bytes 100-499/500" passes, as 499 + 1 is 500. The largest
    // 64-bit last wraps to 0, which cannot equal the nonzero size.
    return readContentRange(contentRange, first, last, total) && first == offset && last + 1 == size
        && total == size;
}

} // namespace bt6::core::store
