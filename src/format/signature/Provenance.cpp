/*
 * Makes the provenance values for unsigned, modified and verified sets, and the badge text that
 * goes with each. The three factories fill the fields in declaration order and take their badge
 * from publisherBadge, so kind and badge agree.
 */
#include "format/signature/Provenance.h"

namespace bt6::fmt {

std::string publisherBadge(PublisherKind kind, std::string_view publisherName)
{
    switch (kind) {
    case PublisherKind::Factory: return "FACTORY";
    case PublisherKind::Publisher: return std::string{publisherName} + " ✓";
    case PublisherKind::User: return "USER";
    case PublisherKind::Modified: return "⚠ MODIFIED";
    case PublisherKind::None: break;
    }
    return {};
}

Provenance Provenance::user()
{
    return {PublisherKind::User, false, {}, {}, publisherBadge(PublisherKind::User), {}};
}

Provenance Provenance::modified(Error reason)
{
    return {PublisherKind::Modified, true, {}, {}, publisherBadge(PublisherKind::Modified), std::move(reason)};
}

Provenance Provenance::verified(const std::string& id, const std::string& name)
{
    // The id alone decides the kind. A factory set keeps its publisher name in the record, but its
    // badge does not show it.
    const auto kind = id == factoryPublisherId ? PublisherKind::Factory : PublisherKind::Publisher;
    return {kind, true, id, name, publisherBadge(kind, name), {}};
}

} // namespace bt6::fmt
