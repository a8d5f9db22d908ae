#pragma once

#include <string>
#include <string_view>

namespace bt6::telem {

/// The text with the account name in every home-folder path ("/Users/", "\\Users\\", "\Users\", "/home/", in any
/// ASCII case) replaced by "USER". Names of at most 64 bytes end at a path or quoting byte; empty names and "USER",
/// "Shared", "Public", "Default" and "All Users" stay. Every other byte is copied unchanged. Any thread.
std::string scrubUserPaths(std::string_view text);

} // namespace bt6::telem
