#pragma once

#include "ara/model/Document.h"

#include <map>
#include <set>
#include <vector>

namespace bt6::ara {

/// The tempo and bars of each musical context, as last read from the host, and which contexts must be read again.
///
/// Document thread.
class TimingCache {
public:
    struct Timing {
        std::vector<TempoEntry> tempoEntries;
        std::vector<BarSignature> barSignatures;
    };

    void markDirty(ObjectId context) { dirty.insert(context); }
    void forget(ObjectId context);
    /// Reads every dirty context of the document again; without the host's content access its lists stay empty.
    void refresh(const Document& document, bool contentAccess);

    const Timing* find(ObjectId context) const;
    /// Changes with every refresh that had work and with every context that leaves the cache.
    std::uint64_t generation() const noexcept { return timingGeneration; }

private:
    std::set<ObjectId> dirty;
    std::map<ObjectId, Timing> cache;
    std::uint64_t timingGeneration = 0;
};

} // namespace bt6::ara
