#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace bt6::ui::community {

/// One share outcome that the library page announces: a single set that went live or failed, or a folder shared as a
/// collection. A plain value.
struct LiveNote {
    bool failed = false; ///< did not go live; for a group, no member did
    bool group = false;  ///< a folder share of several sets
    /// "share:" and a number unique to the share session, or "folder:" and the folder's key.
    std::string id;
    std::string name;
    std::string communityId; ///< the live set's id; empty otherwise
    std::string drum;        ///< the drum key that colours the preview
    std::vector<std::uint8_t> peaks; ///< the set's preview, 0..255 per column; empty for a group
    std::int32_t liveCount = 0;      ///< group: members that are live
    std::int32_t totalCount = 0;     ///< group: members in the share
    bool stillSending = false;       ///< group: members are still being made or sent
    bool seen = false; ///< the note was on screen; unseen ones mark the library's tab

    bool operator==(const LiveNote&) const = default;
};

/// "… is live", "… is going live" or "… wasn't shared".
std::string title(const LiveNote&);
/// The second line: what the user can do, or how many members are live.
std::string subtitle(const LiveNote&);

/// The note of a folder share: none while there are no members, or none are live yet while some are still sent.
std::optional<LiveNote> makeGroupNote(std::string id, std::string name, std::string drum, std::int32_t liveCount,
    std::int32_t totalCount, bool stillSending);

/// Removes and returns the first note; none from an empty list.
std::optional<LiveNote> takeFirstNote(std::vector<LiveNote>& notes);

} // namespace bt6::ui::community
