#pragma once

#include <string>
#include <string_view>

namespace bt6::core::store::json {

/// The bytes as a JSON string literal: quote and backslash escaped, tab, line feed and carriage return as \t, \n
/// and \r, other bytes below 0x20 as \u00xx; every byte from 0x20 up unchanged. Any thread.
std::string quote(std::string_view utf8);

} // namespace bt6::core::store::json
