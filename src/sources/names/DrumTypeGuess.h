#pragma once

#include "format/model/DrumType.h"

#include <string>
#include <string_view>
#include <vector>

namespace bt6::lib {

/// The runs of ASCII letters in a name, in lower case. With `splitCamel`, "HHOpen" gives "hh" and "open".
std::vector<std::string> nameWords(std::string_view name, bool splitCamel);

/// The type that one of the library's category folders, such as "Snare Drums", stands for.
DrumType drumTypeFromCategory(std::string_view folderName);

/// The type of the first word in the name that means a drum.
DrumType guessDrumType(std::string_view name);

/// Asks the file's name, then the folders above it, innermost first.
DrumType guessDrumTypeFromPath(const std::string& path);

} // namespace bt6::lib
