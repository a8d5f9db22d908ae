/*
 * Checks ids and addresses from the community service and builds the text of its requests. The
 * upload, download and preview tests share one path: matchAllowedAddress strips a configured host
 * prefix and object path and splits off the query, then the test compares the remaining path with
 * its own form. The split does not judge the path, so its caller must. On the request side,
 * buildCatalogQuery sends its filter fields through appendQueryField, which leaves out empty
 * values.
 */
#include "store/community/CommunityAddresses.h"

#include "store/Encoding.h"
#include "store/http/StoreTransport.h"
#include "store/json/JsonWriter.h"

namespace bt6::core::store::community {
namespace {

bool isAsciiLetterOrDigit(char c) noexcept
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

bool isHexDigit(char c) noexcept
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// A percent sign passes without a look at the two bytes after it. A second question mark, a hash
// sign, a space or a non-ASCII byte is refused.
bool isQueryByte(char c) noexcept
{
    if (isAsciiLetterOrDigit(c))
        return true;
    switch (c) {
    case '%': case '&': case '+': case '-': case '.': case '/': case '=': case '_': case '~':
        return true;
    default:
        return false;
    }
}

} // namespace

bool isCommunityId(std::string_view text) noexcept
{
    if (text.empty() || text.size() > 32)
        return false;
    for (char c : text)
        if (!isAsciiLetterOrDigit(c))
            return false;
    return true;
}

std::string base64Encode(const std::uint8_t* bytes, std::size_t length)
{
    static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((length + 2) / 3 * 4);
    for (std::size_t i = 0; i < length; i += 3) {
        const std::size_t left = length - i;
        // Missing bytes of the last group count as zero and are not read. The single byte 0xFF
        // gives bits 0xFF0000, so indexes 63 and 48, written as "/w==".
        const std::uint32_t bits = (static_cast<std::uint32_t>(bytes[i]) << 16)
            | (left > 1 ? static_cast<std::uint32_t>(bytes[i + 1]) << 8 : 0u) | (left > 2 ? bytes[i + 2] : 0u);
        out += alphabet[(bits >> 18) & 63];
        out += alphabet[(bits >> 12) & 63];
        out += left > 1 ? alphabet[(bits >> 6) & 63] : '=';
        out += left > 2 ? alphabet[bits & 63] : '=';
    }
    return out;
}

std::string base64Encode(const std::vector<std::uint8_t>& bytes)
{
    return base64Encode(bytes.data(), bytes.size());
}

std::string checksumHeaderValue(std::string_view hex)
{
    const auto bytes = hexDecode(hex);
    return bytes.size() == 32 ? base64Encode(bytes) : std::string{};
}

std::string lowerHex(std::string_view text)
{
    std::string out(text);
    for (auto& c : out)
        if (c >= 'A' && c <= 'F')
            c = static_cast<char>(c + ('a' - 'A'));
    return out;
}

bool isHexText(std::string_view text, std::size_t digits) noexcept
{
    if (text.size() != digits)
        return false;
    for (char c : text)
        if (!isHexDigit(c))
            return false;
    return true;
}

std::string jsonStringArray(const std::vector<std::string>& texts)
{
    std::string out = "[";
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (i > 0)
            out += ',';
        out += json::quote(texts[i]);
    }
    out += ']';
    return out;
}

bool isSafeSegment(std::string_view segment) noexcept
{
    if (segment.empty() || segment == "." || segment == ".." || segment.size() > 512)
        return false;
    for (std::size_t i = 0; i < segment.size(); ++i) {
        const char c = segment[i];
        if (c == '-' || c == '.' || c == '_' || isAsciiLetterOrDigit(c))
            continue;
        // An escape needs the sign and two hex digits, so "a%2" fails with two bytes left from the
        // sign on. The size test comes first to keep both reads inside the segment.
        if (c != '%' || segment.size() - i < 3 || !isHexDigit(segment[i + 1]) || !isHexDigit(segment[i + 2]))
            return false;
        const char high = segment[i + 1];
        // Setting bit 0x20 lowers a letter and leaves a digit as it is, so %2F and %2f are caught
        // alike. The refused high digits are 2, 5 and 0, which have no case.
        const char low = static_cast<char>(segment[i + 2] | 0x20);
        const bool forbidden = (high == '2' && (low == 'f' || low == 'e')) || (high == '5' && low == 'c')
            || (high == '0' && low == '0');
        if (forbidden)
            return false;
        i += 2;
    }
    return true;
}

bool matchAllowedAddress(const ObjectHosts& hosts, std::string_view address, std::string_view objectPrefix,
    std::string& path, std::string& query, bool deliveryAllowed)
{
    path.clear();
    query.clear();
    std::string base;
    if (deliveryAllowed && isHttpsPrefix(hosts.delivery) && address.starts_with(hosts.delivery))
        base = hosts.delivery;
    else if (isHttpsPrefix(hosts.objectStore))
        base = hosts.objectStore;
    else
        return false;
    base += objectPrefix;
    if (address.size() <= base.size() || !address.starts_with(base))
        return false;
    const auto rest = address.substr(base.size());
    const auto mark = rest.find('?');
    path = std::string(rest.substr(0, mark));
    query = mark == rest.npos ? std::string{} : std::string(rest.substr(mark + 1));
    // Runs after both outputs are set, so they hold text even when a bad query byte makes the
    // result false; use them only after true.
    for (char c : query)
        if (!isQueryByte(c))
            return false;
    return true;
}

bool isUploadAddress(const ObjectHosts& hosts, std::string_view address, std::string_view uploadId)
{
    if (!isHexText(uploadId, 32))
        return false;
    std::string path, query;
    // The upload id may come in either case, but the address must have it in lower case. The query
    // is not compared, and the last argument rules out the delivery host.
    return matchAllowedAddress(hosts, address, incomingPrefix, path, query, false)
        && path == lowerHex(uploadId) + ".qub";
}

bool isDownloadAddress(const ObjectHosts& hosts, std::string_view address, std::string_view id)
{
    if (!isCommunityId(id))
        return false;
    std::string path, query;
    if (!matchAllowedAddress(hosts, address, livePrefix, path, query, true))
        return false;
    // For id "ab1" the path "ab1/v12/kick.qub" has the head "ab1/v"; the digits are at 5 and 6,
    // the slash at 7, and the file is "kick.qub". The version is checked for form, not against a
    // known number.
    const std::string head = std::string(id) + "/v";
    if (!path.starts_with(head) || path.size() <= head.size())
        return false;
    std::size_t i = head.size();
    const std::size_t digitsStart = i;
    while (i < path.size() && path[i] >= '0' && path[i] <= '9')
        ++i;
    if (i == digitsStart || i >= path.size() || path[i] != '/')
        return false;
    const auto file = std::string_view(path).substr(i + 1);
    return file.find('/') == file.npos && isSafeSegment(file);
}

bool isPreviewAddress(const ObjectHosts& hosts, std::string_view address)
{
    std::string path, query;
    // The address itself is searched, because a bare "?" at its end leaves the query empty and
    // would otherwise pass.
    if (!matchAllowedAddress(hosts, address, previewPrefix, path, query, true) || address.find('?') != address.npos)
        return false;
    if (path.size() <= 5 || !path.ends_with(".flac"))
        return false;
    const auto first = path.find('/');
    const auto second = first == path.npos ? path.npos : path.find('/', first + 1);
    // Exactly two slashes are needed. The search for the second is skipped when there is no first,
    // since npos + 1 would wrap to 0 and start over.
    if (second == path.npos || path.find('/', second + 1) != path.npos)
        return false;
    const std::string_view whole(path);
    return isSafeSegment(whole.substr(0, first)) && isSafeSegment(whole.substr(first + 1, second - first - 1))
        && isSafeSegment(whole.substr(second + 1));
}

void appendQueryField(std::string& query, std::string_view name, std::string_view value)
{
    if (value.empty())
        return;
    if (!query.empty())
        query += '&';
    query += name;
    query += '=';
    query += urlEncode(value);
}

std::string decimalOrEmpty(std::uint64_t number)
{
    return number == 0 ? std::string{} : std::to_string(number);
}

std::string buildCatalogQuery(const CatalogQuery& query)
{
    std::string out;
    // Ids win over all other fields, which are then dropped. The commas between them stay
    // unencoded while each id is encoded, as in "ids=a1,b2".
    if (!query.ids.empty()) {
        out = "ids=";
        for (std::size_t i = 0; i < query.ids.size(); ++i) {
            if (i > 0)
                out += ',';
            out += urlEncode(query.ids[i]);
        }
        return out;
    }
    appendQueryField(out, "drum", query.drum);
    appendQueryField(out, "q", query.q);
    appendQueryField(out, "sort", query.sort);
    appendQueryField(out, "min_dyn", decimalOrEmpty(query.min_dyn));
    appendQueryField(out, "min_rr", decimalOrEmpty(query.min_rr));
    appendQueryField(out, "min_art", decimalOrEmpty(query.min_art));
    // Pages 0 and 1 are both left out, so page 2 is the first that appears, as in
    // "drum=kick&page=2".
    appendQueryField(out, "page", query.page > 1 ? std::to_string(query.page) : std::string{});
    appendQueryField(out, "per_page", decimalOrEmpty(query.per_page));
    appendQueryField(out, "group", query.collections ? "collections" : "");
    return out;
}

} // namespace bt6::core::store::community
