/*
 * Splits a ranked row's name column between name and update tag, so that painting, hover name and
 * mouse all use the same rectangles.
 */
#include "ui/library/ranked/RankedRowTag.h"

#include "core/Utf8.h"
#include "ui/library/browse/RowTag.h"
#include "ui/widgets/theme/TypeSpec.h"

namespace bt6::ui::library {

RankedNameAndTag rowNameAndTag(const LibraryViewModel& model, const QubEntry& entry, juce::Rectangle<int> nameColumn)
{
    if (entry.path.empty() || entry.storeOnly)
        return {nameColumn};
    const auto* update = model.communityUpdateFor(entry.path);
    if (update == nullptr)
        return {nameColumn};
    const auto text = core::utf8(update->text);
    // Measured in the type `paintRow` draws the tag with.
    const auto fit = browse::splitNameAndTag(nameColumn, textWidthCeil(text, type::caps));
    return {fit.name, fit.tag, text, update->highlighted};
}

} // namespace bt6::ui::library
