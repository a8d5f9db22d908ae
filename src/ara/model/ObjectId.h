#pragma once

#include <cstdint>

namespace bt6::ara {

/// Names one object of a host's document for as long as the process lives: an id is never given twice, so a store
/// keyed by it cannot hand one object's data to another that took its place in memory.
using ObjectId = std::uint64_t;
inline constexpr ObjectId noObject = 0;

/// Any thread.
ObjectId newObjectId() noexcept;

/// What the host hands back with every call about an object: its own name for it.
using HostRef = std::uintptr_t;

/// What the per-track stores are keyed by: a region sequence's id, or the id of an instance that covers single
/// regions of its own.
using TrackIdentity = ObjectId;
inline constexpr TrackIdentity noTrack = noObject;

} // namespace bt6::ara
