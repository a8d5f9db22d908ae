#pragma once

#include "library/ranking/LaneMatchWorker.h"
#include "library/ranking/LaneSpectra.h"
#include "library/ranking/RankingWorker.h"

namespace bt6 {
class Brontal6AudioProcessor;
}

namespace bt6::ui::editor {

class LibraryLink;

/// What the editor asks of the library as the track and the lanes change: each lane's match against the library, the
/// library ranked against the current lane (for the lists and the focus of the map), and the hub's state that these
/// follow. The workers compute on their own threads; everything here is the message thread's.
class LibraryMatching {
public:
    /// What the tick needs to know of the views.
    struct Inputs {
        int paneLane = 0; ///< the sample pane's, and the hit editor's, current lane
        bool gestureInProgress = false;
    };

    /// The hub's state as the focus follows it: which library, and which of its versions.
    struct HubState {
        std::string name;
        std::uint64_t generation = 0;
        bool ready = false;
        lib::IndexSnapshot data;
    };

    LibraryMatching(Brontal6AudioProcessor&, LibraryLink&);

    /// The tick's library sync. Returns true when the lists have to be built again.
    bool syncLanes(const Inputs&, std::uint32_t nowMs);

    /// Follows the hub and the current lane with the focus ranking. Returns true when the panes are to be fed again;
    /// `viewReset` is set when another library came in, so that the maps return to their first view.
    bool syncLibraryFocus(const Inputs&, bool& viewReset);

    /// After the library's folders changed: all matches and rankings start afresh.
    void resetAll();

    /// The lane's current result; empty for a lane outside 0..5 and before the first.
    core::LaneMatchWorker::Match laneMatch(int lane) const;
    /// Whether the lane's match answers the key that the tick last handed over.
    bool isLaneMatchCurrent(int lane) const;
    void forgetLaneKey(int lane) { laneKeys.at(static_cast<std::size_t>(lane)).reset(); }
    void forgetLaneKeys() { laneKeys = {}; }

    std::shared_ptr<const lib::Bpsr6> matchTarget() const { return target; }
    std::shared_ptr<const lib::Bpsr6> matchResult() const { return focusResult; }
    const lib::IndexSnapshot& matchData() const noexcept { return focusData; }
    bool matchReady() const noexcept { return focusReady; }
    std::optional<std::uint64_t> rankingKey() const noexcept { return rankKey; }

    lib::LaneSpectra& spectra() noexcept { return laneSpectra; }

private:
    HubState hubState() const;
    lib::LaneSpectra::Summary summaryOf(int lane, bool kit);
    bool requestRanking(const Inputs&, std::uint64_t accepted, const lib::IndexSnapshot&, bool kit);
    void requestLaneMatches(std::uint64_t accepted, const lib::IndexSnapshot&, bool kit);
    bool takeLaneMatches(bool kit);

    Brontal6AudioProcessor& processor;
    LibraryLink& link;

    lib::LaneSpectra laneSpectra;
    core::LaneMatchWorker laneMatchWorker;
    core::RankingWorker rankingWorker, focusRankingWorker;

    // The lane sync.
    std::optional<std::uint64_t> acceptedIdentity;
    std::uint32_t acceptedAtMs = 0;
    std::optional<std::uint64_t> rankKey;
    std::optional<std::uint64_t> singleLaneHash;
    int singleLane = 0;
    core::PerLane<std::optional<std::uint64_t>> laneKeys{};
    std::uint64_t seenRankingChanges = 0;
    std::uint64_t seenMatchGeneration = 0;
    core::PerLane<std::shared_ptr<const lib::Psr6>> seenMatches{};
    std::shared_ptr<const lib::Bpsr6> target;

    // The focus.
    std::string focusName;
    std::optional<std::uint64_t> focusGeneration;
    std::optional<std::uint64_t> laneKeyMemo;
    int laneKeyLane = 0;
    std::optional<std::uint64_t> lastRequestKey;
    std::shared_ptr<const lib::Bpsr6> focusResult;
    lib::IndexSnapshot focusData;
    bool focusReady = false;
};

} // namespace bt6::ui::editor
