#pragma once

#include <cstdint>

namespace bt6::ui::editor {

/// Whether this process found the community service. Shared by every editor of the process. Message thread.
enum class CommunityAvailability : std::uint8_t { unknown = 0, probing = 1, available = 2, off = 3, unreachable = 4 };

CommunityAvailability& communityAvailability() noexcept;

/// The highest terms version that any library page of the process reported as agreed. Message thread.
int& agreedTermsVersion() noexcept;

} // namespace bt6::ui::editor
