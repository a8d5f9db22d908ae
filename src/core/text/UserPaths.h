#pragma once

#include <string>
#include <string_view>

namespace bt6::core {

/// The text with the account name of every home-folder path ("/Users/", "/home/", "\Users\" and the doubled
/// backslashes of JSON) replaced by "USER". Names such as "Shared" or "Public" stay. Any thread.
std::string scrubUserPaths(std::string_view text);

} // namespace bt6::core
