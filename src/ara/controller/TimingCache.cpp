/*
 * Rereads timing on demand: contexts are marked dirty, and refresh copies them from the document
 * in one pass and raises the generation once, however many there were.
 */
#include "ara/controller/TimingCache.h"

#include <algorithm>

namespace bt6::ara {

void TimingCache::forget(ObjectId context)
{
    dirty.erase(context);
    // Forgetting a context that was never cached leaves the generation alone.
    if (cache.erase(context) > 0)
        ++timingGeneration;
}

void TimingCache::refresh(const Document& document, bool contentAccess)
{
    if (dirty.empty())
        return;
    for (const auto id : dirty) {
        // Stays empty if content access is off or the document no longer holds the context, and
        // then replaces the old entry.
        Timing timing;
        const auto found = std::ranges::find(document.contexts, id, [](const auto& context) { return context->id; });
        if (contentAccess && found != document.contexts.end()) {
            const auto& context = **found;
            if (context.tempoEntries)
                timing.tempoEntries = *context.tempoEntries;
            if (context.barSignatures)
                timing.barSignatures = *context.barSignatures;
        }
        cache[id] = std::move(timing);
    }
    dirty.clear();
    ++timingGeneration;
}

const TimingCache::Timing* TimingCache::find(ObjectId context) const
{
    const auto found = cache.find(context);
    return found == cache.end() ? nullptr : &found->second;
}

} // namespace bt6::ara
