#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// Wording that services and views share. All texts are UTF-8. Not the audio thread.
namespace bt6::ui {

/// "Could not save. (Error 455)". Support and telemetry look for that word and number.
std::string withErrorNumber(std::string_view text, int code);

} // namespace bt6::ui

namespace bt6::core {

/// "1,234,567", in every locale.
std::string groupedCount(std::uint64_t count);

/// "1 qub", "1,234 qubs".
std::string qubCountText(std::uint64_t count);

/// The text itself if it fits; otherwise as much of its two ends as fits around an ellipsis.
std::string elideMiddle(const std::string& text, const std::function<bool(const std::string&)>& fits);

} // namespace bt6::core
