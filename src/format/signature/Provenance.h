#pragma once

#include "core/Result.h"

#include <string>
#include <string_view>

namespace bt6::fmt {

enum class PublisherKind : std::uint32_t {
    None,
    Factory,
    Publisher,
    User,     ///< Unsigned, or not a version-6 file at all.
    Modified, ///< Signed, but no longer as its publisher signed it.
};

std::string publisherBadge(PublisherKind kind, std::string_view publisherName = {});

/// Who vouches for a set.
struct Provenance {
    PublisherKind kind = PublisherKind::None;
    bool isSigned = false; ///< Whether or not the signature holds.
    std::string publisherId;
    std::string publisherName;
    std::string badge;
    Error error; ///< Why the set counts as modified.

    static Provenance user();
    static Provenance modified(Error reason);
    static Provenance verified(const std::string& id, const std::string& name);
};

/// The publisher id under which our own sets are signed.
constexpr std::string_view factoryPublisherId = "com.brontal.factory";

} // namespace bt6::fmt
