/*
 * Derives an instance's host-dependent choices from the profile's kind, wrapper and version text;
 * the AAX wrapper outweighs the kind.
 */
#include "ara/instance/HostProfile.h"

#include <cctype>

namespace bt6::ara {

namespace {

constexpr int lastOldReaper = 6;

} // namespace

bool HostProfile::bindsPerEvent() const noexcept
{
    if (wrapper == Wrapper::Aax)
        return true;
    switch (kind) {
    case Kind::StudioOne:
    case Kind::Cubase:
    case Kind::Nuendo:
    case Kind::Samplitude:
    case Kind::Sequoia: return true;
    case Kind::Other:
    case Kind::Reaper: return false;
    }
    return false;
}

int HostProfile::majorVersion() const
{
    if (!getAppVersion)
        return -1;
    const std::string text = getAppVersion();
    long long major = 0;
    std::size_t digits = 0;
    // Reads leading digits only: "6.82" gives 6, while "v7" and an empty text give -1. The bound
    // on `major` stops a long run of digits before it could overflow.
    for (; digits < text.size() && std::isdigit(static_cast<unsigned char>(text[digits])) && major < 1'000'000; ++digits)
        major = major * 10 + (text[digits] - '0');
    return digits == 0 || major < 1 ? -1 : static_cast<int>(major);
}

bool HostProfile::isOldReaper() const
{
    const int major = majorVersion();
    return kind == Kind::Reaper && major >= 1 && major <= lastOldReaper;
}

} // namespace bt6::ara
