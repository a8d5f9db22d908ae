#pragma once

#include "library/index/IndexRecord.h"

namespace bt6::ui::edit::tomqub {

/// One sound of the library that a class of the hi-hat or the toms could play.
struct Choice {
    std::string path;
    int sound = 0; ///< Within the file; 0 when it lists none.
    std::string name;
    std::string soundName; ///< Empty for a file with one sound.
    std::string label;     ///< What is shown and searched.
    std::string subtitle;
    bool previewCountKnown = false;
    int previewCount = 0;
};

/// The library's hi-hats or toms by name, the sounds of one file together.
std::vector<Choice> buildChoices(const lib::IndexSnapshot&, bool hiHat);

/// The indices of the choices whose label holds every word of the search, in any case.
std::vector<int> filterChoices(std::span<const Choice>, std::string_view search);

} // namespace bt6::ui::edit::tomqub
