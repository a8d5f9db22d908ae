/*
 * Builds a lookup from file path to match percent out of the model's shown lists, in two passes:
 * first the best percent for each path, then the current entry's own value over it. The table is a
 * snapshot, so scoreFor answers from the last refresh.
 */
#include "ui/library/browse/MatchScores.h"

#include "ui/library/model/LibraryViewModel.h"

namespace bt6::ui::library::browse {
namespace {

bool isPercent(int value)
{
    return value >= 0 && value <= 100;
}

} // namespace

void MatchScores::refresh(LibraryViewModel& model)
{
    scores.clear();
    if (!model.shared.mapReady ||
        !model.feed.mapAvailable[static_cast<std::size_t>(std::clamp(model.shared.lane, 0, 5))])
        return;
    const auto ranked = [](const QubEntry& entry) {
        return !entry.storeOnly && !entry.path.empty() && entry.hasMapPoint && isPercent(entry.matchPercent);
    };
    for (const auto& list : model.lanes.shown)
        for (const auto& entry : list)
            if (ranked(entry)) {
                auto [slot, added] = scores.try_emplace(entry.path, entry.matchPercent);
                // Several entries can share a path; with 60 and 80 the path keeps 80.
                if (!added)
                    slot->second = std::max(slot->second, static_cast<int>(entry.matchPercent));
            }
    const auto* current = model.currentEntry();
    if (current == nullptr || current->storeOnly || current->path.empty())
        return;
    // Written last so that it replaces the best score. If the current articulation has 60 and
    // another of the same file 80, the path ends at 60; with no valid percent of its own it
    // becomes -1, even if the first pass found one.
    int own = -1;
    for (const auto& list : model.lanes.shown)
        for (const auto& entry : list)
            if (entry.path == current->path && entry.articulation == current->articulation &&
                isPercent(entry.matchPercent))
                own = entry.matchPercent;
    scores[current->path] = own;
}

std::optional<int> MatchScores::scoreFor(const std::string& path) const
{
    const auto found = scores.find(path);
    return found == scores.end() ? std::nullopt : std::optional<int>(found->second);
}

} // namespace bt6::ui::library::browse
