#pragma once

#include <string_view>

namespace bt6 {

inline constexpr int kDefaultRenderAheadMs = 200;

/// How far REAPER renders ahead of what is heard, 0..5000 ms, from the text of its "reaper.ini".
/// The default when the text gives no usable value.
int readRenderAheadMs(std::string_view iniText) noexcept;

} // namespace bt6
