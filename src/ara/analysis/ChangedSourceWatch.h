#pragma once

#include "ara/controller/SourceChanges.h"
#include "ara/model/Document.h"
#include "ara/plan/RegionTimeline.h"

#include <map>
#include <vector>

namespace bt6::map {
class MapSession;
}

namespace bt6::ara {

/// Follows the signal changes of the sources that a track plays: which of them the host changed since the last
/// poll, and the analysis that each change makes stale.
///
/// Message thread.
class ChangedSourceWatch {
public:
    /// The sources whose change count moved since the last call, among those that a region of `covers` plays (all
    /// of the document's when not `filtered`). The first call only learns the counts.
    std::vector<const AudioSource*> takeChanged(const Document& document, SourceChanges& changes, bool filtered,
                                                const RegionFilter& covers);
    /// Detaches the hits and marks the coverage stale where the covered regions of `changed` play, so that the next
    /// pass analyses them again. `instance` numbers the log's lines.
    static void invalidate(map::MapSession& session, const std::vector<const AudioSource*>& changed, double sampleRate,
                           const RegionFilter& covers, std::int64_t instance);

private:
    std::map<ObjectId, std::uint64_t> generations;
};

} // namespace bt6::ara
