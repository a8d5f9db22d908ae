#pragma once

#include <string>
#include <string_view>

namespace bt6::core {

/// The text with the account name of every home-folder path ("/Users/", "/home/", "\Users\" and the doubled
/// backslashes of JSON) replaced by "USER". Names such as "Shared" or "Public" stay. Any thread.
std::string scrubUserPaths(std::string_view text);

/// A byte that ends the account name after a home-folder prefix. A space does not.
bool endsUserName(unsigned char byte) noexcept;

/// The empty name and the names of shared folders ("Shared", "Public", ...), which stay.
bool isKeptUserName(std::string_view name) noexcept;

/// Account names longer than this are cut, and their rest is ordinary text.
inline constexpr std::size_t longestUserName = 64;

} // namespace bt6::core
