#pragma once

#include "core/bytes/Bytes.h"

#include <cstdint>
#include <vector>

namespace bt6::fmt {

/// One key of a CBOR map with its value still encoded. Records keep the keys that they do not know this way,
/// so that a rewrite hands them on unchanged.
struct MetaEntry {
    std::uint64_t key = 0;
    Bytes value;

    bool operator==(const MetaEntry&) const = default;
};

using MetaEntries = std::vector<MetaEntry>;

/// The first entry with this key, or null.
const MetaEntry* findExtra(const MetaEntries& extras, std::uint64_t key);

/// Replaces the value under `key`, or inserts it before the first greater key.
void setExtra(MetaEntries& extras, std::uint64_t key, Bytes value);

void eraseExtra(MetaEntries& extras, std::uint64_t key);

} // namespace bt6::fmt
