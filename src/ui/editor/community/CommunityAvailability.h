#pragma once

#include <cstdint>

namespace bt6::ui::editor {

/// Whether the community service can be offered, as far as this process has found out.
enum class CommunityAvailability : std::uint8_t {
    unknown = 0,
    probing = 1,
    available = 2,
    switchedOff = 3, ///< the service answered that it is not available; for the rest of the process
    unreachable = 4, ///< the probe failed otherwise; asked again when the library shows again
};

/// The process's one value, shared by every editor. Message thread.
CommunityAvailability& communityAvailability() noexcept;

/// The highest terms version that any library page of the process reported as agreed. Message thread.
int& agreedTermsVersion() noexcept;

} // namespace bt6::ui::editor
