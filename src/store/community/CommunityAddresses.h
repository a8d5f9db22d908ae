#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The forms that ids and addresses from the community service must have before the client uses them, and the
// small encoders of its requests. Pure functions; any thread.
namespace bt6::core::store::community {

/// The two hosts that community files may come from or go to, as settings give them: "https://host[:port]/…/".
/// A prefix of any other form, an empty one included, matches no address.
struct ObjectHosts {
    std::string objectStore;
    std::string delivery;
};

inline constexpr std::string_view incomingPrefix = "community/incoming/";
inline constexpr std::string_view livePrefix = "community/live/";
inline constexpr std::string_view previewPrefix = "community-preview/";

/// 1 to 32 ASCII letters or digits.
bool isCommunityId(std::string_view text) noexcept;

/// Standard base64 with "=" padding and no line breaks.
std::string base64Encode(const std::uint8_t* bytes, std::size_t length);
std::string base64Encode(const std::vector<std::uint8_t>& bytes);

/// The base64 of the 32 bytes of a SHA-256 given in hex; empty for anything else.
std::string checksumHeaderValue(std::string_view hex);

/// A to F as a to f; every other byte unchanged.
std::string lowerHex(std::string_view text);

/// Exactly `digits` hex digits of either case.
bool isHexText(std::string_view text, std::size_t digits) noexcept;

/// ["a","b"] with the JSON quoting of each text; "[]" for none.
std::string jsonStringArray(const std::vector<std::string>& texts);

/// One path segment of an object address: 1 to 512 bytes of "-._", digits, letters and percent escapes, never
/// ".", "..", nor an escaped slash, backslash, dot or NUL.
bool isSafeSegment(std::string_view segment) noexcept;

/// Whether the address lies below the object store's prefix and the object path (or the delivery host's, when
/// allowed), with a query of plain bytes. The rest after the base is split at its first "?".
bool matchAllowedAddress(const ObjectHosts& hosts, std::string_view address, std::string_view objectPrefix,
    std::string& path, std::string& query, bool deliveryAllowed);

/// A presigned upload target: the object store's "community/incoming/<upload id in lower-case hex>.qub".
bool isUploadAddress(const ObjectHosts& hosts, std::string_view address, std::string_view uploadId);

/// A download of a live set: "community/live/<id>/v<digits>/<one safe segment>" on either host.
bool isDownloadAddress(const ObjectHosts& hosts, std::string_view address, std::string_view id);

/// A preview: "community-preview/<segment>/<segment>/<segment>.flac" on either host, with no query.
bool isPreviewAddress(const ObjectHosts& hosts, std::string_view address);

/// The most ids that one catalog request may ask for.
inline constexpr std::size_t mostCatalogIds = 100;

/// A catalog request.
struct CatalogQuery {
    std::vector<std::string> ids;
    std::string drum;
    std::string q;
    std::string sort;
    std::uint32_t min_dyn = 0;
    std::uint32_t min_rr = 0;
    std::uint32_t min_art = 0;
    std::uint32_t page = 0;
    std::uint32_t per_page = 0;
    bool collections = false;
};

/// The query string of a catalog request (maybe empty): the ids alone when there are any, else the set fields.
std::string buildCatalogQuery(const CatalogQuery& query);

/// Appends "name=value" (value URL-encoded), after "&" when the query is not empty; nothing for an empty value.
void appendQueryField(std::string& query, std::string_view name, std::string_view value);

/// The decimal digits of a number, empty for 0.
std::string decimalOrEmpty(std::uint64_t number);

} // namespace bt6::core::store::community
