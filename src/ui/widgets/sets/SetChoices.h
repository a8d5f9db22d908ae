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

/// The index counts a set's previews without saying whether the count is known, so only a count says so. Sets
/// without preview clips are still heard: the player decodes their samples.
inline bool knowsPreviewCount(const lib::IndexRecord& record)
{
    return record.previewCount > 0;
}

/// The library's hi-hats or toms by name, the sounds of one file together.
std::vector<Choice> buildChoices(const lib::IndexSnapshot&, bool hiHat);

/// The indices of the choices whose label holds every word of the search, in any case.
std::vector<int> filterChoices(std::span<const Choice>, std::string_view search);

} // namespace bt6::ui::edit::tomqub
