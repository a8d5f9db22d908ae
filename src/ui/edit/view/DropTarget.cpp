/*
 * Decides whether a dragged sample set may land on a place in the hit editor and which
 * articulation it then loads; class rows also check the row, the set's type and its file
 * extension.
 */
#include "ui/edit/view/DropTarget.h"

#include "core/Lane.h"
#include "core/Utf8.h"

namespace bt6::ui::edit {

std::optional<int> DropTarget::articulationFor(const library::logic::QubDrag& drag) const
{
    if (kind == Kind::None || !drag.isValid() || !core::isLane(lane))
        return std::nullopt;

    const bool named = drag.art >= 1 && drag.art <= 16;
    if (kind != Kind::CardRow)
        return named ? drag.art : 0;

    // Lanes other than the hi-hat and the toms have zero rows, so a class row there is refused.
    const int rowCount = lane == core::Lane::Hat ? 3 : lane == core::Lane::Toms ? 4 : 0;
    if (row < 0 || row >= rowCount || static_cast<int>(drag.type) != lane ||
        !core::utf8(drag.path).endsWithIgnoreCase(".qub"))
        return std::nullopt;
    return named ? drag.art : -1;
}

} // namespace bt6::ui::edit
