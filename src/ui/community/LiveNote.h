#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace bt6::ui::community {

/// One share outcome that the user has not seen, announced on the library page.
struct LiveNote {
    bool failed = false;
    bool group = false;
    std::string id; ///< "share:" + the session's number, or "folder:" + the folder's key
    std::string name;
    std::string communityId;
    std::string drum;
    std::vector<std::uint8_t> peaks;
    std::int32_t liveCount = 0;
    std::int32_t totalCount = 0;
    bool stillSending = false;
    bool seen = false;

    bool operator==(const LiveNote&) const = default;
};

} // namespace bt6::ui::community
