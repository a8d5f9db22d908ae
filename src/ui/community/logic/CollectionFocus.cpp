/*
 * Holds the opened collection across its request: the rail's row serves as its summary until the
 * slot accepts an answer, which replaces the summary and the member ids together.
 */
#include "ui/community/logic/CollectionFocus.h"

namespace bt6::ui::community::logic {

void CollectionFocus::show(const std::string& id, const CollectionSummary* railRow)
{
    if (id != shownId) {
        shownId = id;
        shown = {};
        members.clear();
        slot.forget();
    } else if (!slot.loaded()) {
        slot.forget();
    }
    if (railRow != nullptr)
        shown = *railRow;
}

bool CollectionFocus::take(std::uint64_t answered, const core::store::community::CommunityStatus& status,
                           const CollectionPage& answer)
{
    // An answer the slot refuses leaves the summary and ids as they were.
    if (!slot.take(answered, status))
        return false;
    shown = answer.collection;
    members.clear();
    for (const auto& row : answer.qubs)
        if (!row.id.empty())
            members.push_back(row.id);
    return true;
}

} // namespace bt6::ui::community::logic
