/*
 * Keeps the choices behind a detail page and turns them into preview layers. Showing a set or
 * taking its answer sets the load state and, once a detail is there, settles on an articulation;
 * the layer queries then rebuild the layer list from the detail the caller passes in. No detail is
 * kept here, so a remembered choice may not fit the one in hand and is checked again on use.
 * Articulations are chosen by row position, layers by their place in the sorted list.
 */
#include "ui/community/logic/DetailFocus.h"

#include <algorithm>
#include <cstdlib>

namespace bt6::ui::community::logic {

void DetailFocus::show(const std::string& id, const QubDetail* stored)
{
    if (id != shownId) {
        shownId = id;
        selectedArticulation = -1;
        selectedLayer = -1;
    }
    if (stored == nullptr) {
        loadState = LoadState::Idle;
        return;
    }
    loadState = LoadState::Loaded;
    // Showing the same set again keeps a choice that still fits. The sign is tested first because
    // -1 cast to size_t would become a huge number.
    if (selectedArticulation < 0 || static_cast<std::size_t>(selectedArticulation) >= stored->articulations.size())
        selectedArticulation = defaultArticulation(*stored);
}

void DetailFocus::take(const core::store::community::CommunityStatus& status, const QubDetail& detail)
{
    if (!status.ok()) {
        loadState = failureStateOf(status);
        return;
    }
    loadState = LoadState::Loaded;
    if (selectedArticulation < 0 || static_cast<std::size_t>(selectedArticulation) >= detail.articulations.size())
        selectedArticulation = defaultArticulation(detail);
    selectedLayer = -1;
}

void DetailFocus::retryFailed() noexcept
{
    // Only failures go back to Idle, so a running request isn't started twice and a loaded detail
    // stays loaded.
    if (isFailure(loadState))
        loadState = LoadState::Idle;
}

void DetailFocus::selectArticulation(std::int32_t index) noexcept
{
    if (index != selectedArticulation)
        selectedLayer = -1;
    selectedArticulation = index;
}

// Returns a row position, not the articulation's own index: with indexes 3, 5, 7 and a preview art
// of 5 the result is 1.
std::int32_t DetailFocus::defaultArticulation(const QubDetail& detail)
{
    if (detail.articulations.empty())
        return -1;
    if (detail.preview)
        for (std::size_t i = 0; i < detail.articulations.size(); ++i)
            if (detail.articulations[i].index == detail.preview->art)
                return static_cast<std::int32_t>(i);
    return 0;
}

std::vector<DynamicLayer> DetailFocus::layers(const QubDetail* detail) const
{
    if (detail == nullptr || selectedArticulation < 0
        || static_cast<std::size_t>(selectedArticulation) >= detail->articulations.size())
        return {};
    return layersOf(detail->articulations[static_cast<std::size_t>(selectedArticulation)]);
}

std::vector<DynamicLayer> DetailFocus::layersOf(const core::store::community::ArticulationRow& articulation)
{
    std::vector<DynamicLayer> out;
    const auto g = articulation.dynamic_groups;
    if (g == 0)
        return out;
    for (const auto& preview : articulation.previews) {
        if (preview.url.empty())
            continue;
        // 0 marks a level without a group. With g = 4 soft, medium and hard become 1, 3 and 4;
        // with g = 3 they become 1, 2 and 3; with g = 1 only hard remains.
        std::uint32_t group = 0;
        if (preview.level == "soft" && g >= 2)
            group = 1;
        else if (preview.level == "medium" && g >= 3)
            group = g / 2 + 1;
        else if (preview.level == "hard")
            group = g;
        if (group != 0)
            out.push_back({preview.level, group, preview.url});
    }
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.group < b.group; });
    return out;
}

std::int32_t DetailFocus::layerIndex(const QubDetail* detail) const
{
    const auto count = static_cast<std::int32_t>(layers(detail).size());
    if (count == 0)
        return -1;
    // The list is sorted upwards, so its last entry is the loudest.
    return selectedLayer >= 0 && selectedLayer < count ? selectedLayer : count - 1;
}

std::int32_t DetailFocus::selectLayerNearest(const QubDetail* detail, std::uint32_t group)
{
    const auto shown = layers(detail);
    if (shown.empty())
        return -1;
    std::int32_t best = 0;
    // Widened to 64 bits so that a smaller group minus a larger one goes negative instead of
    // wrapping.
    auto bestDistance = std::llabs(static_cast<long long>(shown[0].group) - group);
    for (std::size_t i = 1; i < shown.size(); ++i) {
        const auto distance = std::llabs(static_cast<long long>(shown[i].group) - group);
        // "<=" lets the later, louder layer win a tie: for groups 1, 3, 4 and a wanted 2, group 3
        // is chosen.
        if (distance <= bestDistance) {
            best = static_cast<std::int32_t>(i);
            bestDistance = distance;
        }
    }
    selectedLayer = best;
    return best;
}

std::string DetailFocus::layerUrl(const QubDetail* detail) const
{
    const auto index = layerIndex(detail);
    if (index < 0)
        return {};
    return layers(detail)[static_cast<std::size_t>(index)].url;
}

} // namespace bt6::ui::community::logic
