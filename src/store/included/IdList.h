#pragma once

#include <set>
#include <string>
#include <string_view>

namespace bt6::core::store {

inline constexpr std::size_t idListMaxIds = 256;
inline constexpr std::size_t idListMaxIdBytes = 64;

/// The ids of a newline-separated list, whose lines may end in CR LF: each of 1 to 64 bytes without a CR (others are
/// skipped), at most 256 of them. Any thread.
std::set<std::string> parseIdList(std::string_view text);

/// The ids in byte order, one per line, without a trailing newline.
std::string joinIdList(const std::set<std::string>& ids);

} // namespace bt6::core::store
