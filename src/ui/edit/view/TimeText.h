#pragma once

#include <string>

namespace bt6::ui::edit {

/// "999 ms", then "1.0 s".
std::string formatMilliseconds(double milliseconds);

/// "999 ms", "2.4 s", and whole seconds without a decimal: "2 s".
std::string formatSeconds(double seconds);

} // namespace bt6::ui::edit
