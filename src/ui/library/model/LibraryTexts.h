#pragma once

#include "ui/library/model/LibraryCurrentList.h"
#include "ui/library/model/LibraryFeedReport.h"
#include "ui/library/model/LibraryLaneLists.h"
#include "ui/library/model/LibraryPeerState.h"
#include "ui/library/model/LibraryRowWalk.h"

#include <map>
#include <string>

namespace bt6::ui::library {

/// The library model's texts, and the community updates that the ranked list badges. It reads the lists, the shared
/// state and the feed's report, and keeps the ranked list's hint until the model forgets it. Message thread only.
class LibraryTexts {
public:
    struct Parts {
        const LibraryLaneLists& lanes;
        const LibraryPeerState& shared;
        const LibraryCurrentList& current;
        const LibraryFeedReport& feed;
        const LibraryRowWalk& walk;
    };

    explicit LibraryTexts(Parts parts) : parts(parts) {}

    /// False, and the map discarded, when it equals the current one.
    bool setCommunityUpdates(std::map<std::string, CommunityUpdate>&& updates);
    /// By the path, else by the path made absolute and normalised.
    const CommunityUpdate* communityUpdateFor(const std::string& path) const;
    std::string searchPlaceholder() const;
    std::string recordedLabel() const;
    /// Cached until `forgetRankHint`.
    std::string rankPrompt();
    std::string outsideLibraryName() const;

    /// The lists or the lane may have changed.
    void forgetRankHint() noexcept { rankHintDone = false; }

private:
    Parts parts;
    std::map<std::string, CommunityUpdate> communityUpdates;
    bool rankHintDone = false; ///< `rankHint` is current.
    std::string rankHint;
};

} // namespace bt6::ui::library
