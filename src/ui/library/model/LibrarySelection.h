#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace bt6::ui::library {

/// A sample set's identity in the library index.
using SetIdentity = std::array<std::uint8_t, 16>;

/// A sample set that the user picked or that a lane holds, kept as a record so that it survives list changes.
struct LibrarySelection {
    int lane = 0;                             ///< In whose list the entry is looked for.
    std::string path;                         ///< Empty for a store offer without a file.
    std::optional<std::int64_t> articulation; ///< When one articulation of the set is meant.
    std::string name;                         ///< Used only when `path` is empty.
    std::string storeId;                      ///< Used only when `path` is empty.
    std::optional<SetIdentity> id;

    bool operator==(const LibrarySelection&) const = default;
};

/// A row of the current list: its lane and its index in that lane's list.
struct LibraryRowRef {
    int lane = 0;
    int index = 0;

    /// A row handed to a pane as one value: the lane in the low half, the index in the high half.
    static constexpr std::uint64_t none = ~std::uint64_t{0};

    constexpr std::uint64_t packed() const noexcept
    {
        return static_cast<std::uint32_t>(lane) | std::uint64_t{static_cast<std::uint32_t>(index)} << 32;
    }

    static constexpr LibraryRowRef unpack(std::uint64_t value) noexcept
    {
        return {static_cast<int>(static_cast<std::uint32_t>(value)), static_cast<int>(value >> 32)};
    }

    bool operator==(const LibraryRowRef&) const = default;
};

/// What the community offers for a file of the library: the ranked list's update badge.
struct CommunityUpdate {
    std::string text = "UPDATE";
    bool highlighted = false;
    std::string communityId; ///< The item that holds the update.

    bool operator==(const CommunityUpdate&) const = default;
};

} // namespace bt6::ui::library
