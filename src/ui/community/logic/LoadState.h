#pragma once

#include "store/community/CommunityStatus.h"

#include <cstdint>

namespace bt6::ui::community::logic {

/// Where one of the community browser's requests stands.
enum class LoadState : std::uint8_t { Idle = 0, Loading = 1, Loaded = 2, Offline = 3, Unavailable = 4, Failed = 5 };

/// Offline or Canceled gives Offline, Unavailable gives Unavailable, any other failure Failed.
LoadState failureStateOf(const core::store::community::CommunityStatus& status) noexcept;
bool isFailure(LoadState state) noexcept;

} // namespace bt6::ui::community::logic
