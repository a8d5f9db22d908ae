#pragma once

#include "core/bytes/Crypto.h"

namespace bt6::fmt {

/// The key that publisher certificates must be signed with. It starts as the build setting
/// `BT6_PUBLISHER_ROOT_KEY`; where that is empty it is all zeros, under which no certificate verifies. Any thread.
PublicKey publisherRootKey();
/// A test seam: tests sign with a key of their own.
void setPublisherRootKey(const PublicKey& key);

} // namespace bt6::fmt
