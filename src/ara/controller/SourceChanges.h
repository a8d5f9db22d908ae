#pragma once

#include "ara/model/ObjectId.h"

#include <cstdint>
#include <map>
#include <set>

namespace bt6::ara {

/// Which sources' signals the host has changed, and which still need their readers opened again.
///
/// Document thread, and the message thread for the reopen pass, which the host does not run beside an edit.
class SourceChanges {
public:
    void signalChanged(ObjectId source);
    void forget(ObjectId source);

    /// The sources whose readers are still to be opened again; none are left behind.
    std::set<ObjectId> takePending();
    bool anyPending() const noexcept { return !pending.empty(); }

    /// 0 for a source whose signal never changed.
    std::uint64_t changeCount(ObjectId source) const;
    /// Every source whose signal changed since it was made, until the document poll empties the set.
    const std::set<ObjectId>& changedSources() const noexcept { return changed; }
    void clearChanged() { changed.clear(); }

    void sampleAccessEnabled() noexcept { ++enableCount; }
    std::uint64_t sampleAccessEnableCount() const noexcept { return enableCount; }

private:
    std::map<ObjectId, std::uint64_t> counts;
    std::set<ObjectId> changed;
    std::set<ObjectId> pending;
    std::uint64_t enableCount = 0;
};

} // namespace bt6::ara
