/*
 * Keeps outlines in a list ordered by use, with a map from key to list node, and drops the oldest
 * once their summed cost exceeds the budget.
 */
#include "ui/editor/edit/backend/PeakCache.h"

namespace bt6::ui::editor {
namespace {

std::size_t costOf(const edit::ReplacementPeaks& peaks) noexcept
{
    return sizeof(peaks) + sizeof(float) * (peaks.blockPeaks.size() + peaks.magnitudes.size());
}

} // namespace

PeakCache::Peaks PeakCache::find(Key key)
{
    const auto found = index.find(key);
    if (found == index.end())
        return nullptr;
    // Splicing moves the node without invalidating its iterator, so the index stays right.
    byRecency.splice(byRecency.end(), byRecency, found->second);
    return found->second->peaks;
}

void PeakCache::insert(Key key, Peaks peaks)
{
    // Replacing a key first takes its old cost off the sum.
    erase(key);
    used += costOf(*peaks);
    index[key] = byRecency.insert(byRecency.end(), {key, std::move(peaks)});
    while (used > budget && byRecency.size() > 1)
        erase(byRecency.front().key);
}

void PeakCache::purge(std::uint64_t instrumentId)
{
    // The iterator steps on before erase destroys its node.
    for (auto entry = byRecency.begin(); entry != byRecency.end();)
        if (const Key key = entry++->key; key.instrumentId == instrumentId)
            erase(key);
}

void PeakCache::erase(Key key)
{
    if (const auto node = index.extract(key)) {
        used -= costOf(*node.mapped()->peaks);
        byRecency.erase(node.mapped());
    }
}

} // namespace bt6::ui::editor
