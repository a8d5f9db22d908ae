/*
 * Holds the selection as keys and looks them up in the model on each question, so hits that vanish
 * drop out of the answers without any clean-up here. The setters funnel into setSelection(), which
 * also discards a waiting request.
 */
#include "ui/edit/model/HitSelection.h"

#include "ui/edit/EditViewModel.h"

#include <set>

namespace bt6::ui::edit {

const LaneHit* HitSelection::selectedHit() const
{
    return primary ? model.hitAt(*primary) : nullptr;
}

std::vector<HitKey> HitSelection::selectedKeys() const
{
    if (!primary)
        return {};

    auto keys = extras;
    keys.insert(keys.begin(), *primary);
    std::set<HitKey> seen;
    // Order is kept and the first of equal keys wins, so the primary stays in front. If its hit is
    // gone, the first surviving extra leads.
    std::erase_if(keys, [&](HitKey key) { return !seen.insert(key).second || model.hitAt(key) == nullptr; });
    return keys;
}

void HitSelection::setSelection(std::optional<HitKey> key)
{
    primary = key;
    extras.clear();
    pending.reset();
}

void HitSelection::setSelectionKeys(const std::vector<HitKey>& keys)
{
    setSelection(keys.empty() ? std::nullopt : std::optional(keys.front()));
    if (!keys.empty())
        extras.assign(keys.begin() + 1, keys.end());
    model.notifyChanged();
}

void HitSelection::addToSelection(const std::vector<HitKey>& keys)
{
    auto all = selectedKeys();
    std::ranges::copy_if(keys, std::back_inserter(all), [this](HitKey key) { return model.hitAt(key) != nullptr; });
    setSelectionKeys(all);
}

void HitSelection::toggleSelection(HitKey key)
{
    if (model.editsBlocked() || model.hitAt(key) == nullptr)
        return;

    // The newest hit is the primary one, and the one before it takes over.
    auto keys = selectedKeys();
    // Turns the list oldest first: C, A, B becomes A, B, C. Adding D and rotating back gives D, A,
    // B, C; toggling C off instead gives B, A.
    if (!keys.empty())
        std::rotate(keys.begin(), keys.begin() + 1, keys.end());
    if (std::erase(keys, key) == 0)
        keys.push_back(key);
    if (!keys.empty())
        std::rotate(keys.begin(), keys.end() - 1, keys.end());
    setSelectionKeys(keys);
}

void HitSelection::selectNearestHit(std::optional<HitKey> request)
{
    if (model.isBatching()) {
        // The outer optional says that a request waits; an empty inner one asks to clear the
        // selection.
        pending = request;
    } else if (!request) {
        setSelection(std::nullopt);
    } else {
        const auto& hits = model.laneHits(request->lane);
        const auto distance = [&](const LaneHit& hit) { return std::abs(hit.key.position - request->position); };
        // Distance is taken from the key, not from where a moved hit is drawn. A lane without hits
        // keeps the primary.
        setSelection(hits.empty() ? primary : std::ranges::min(hits, {}, distance).key);
    }
    model.notifyChanged();
}

void HitSelection::applyPendingSelection()
{
    // Must run after the batch has ended, or the request would just be stored again.
    if (const auto request = std::exchange(pending, std::nullopt))
        selectNearestHit(*request);
}

} // namespace bt6::ui::edit
