#pragma once

#include "library/index/FavoritesTable.h"
#include "library/index/IndexRecord.h"
#include "library/ranking/Ranking.h"
#include "ui/library/feed/LibraryFeedBuilder.h"
#include "ui/library/model/LibraryViewModel.h"

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace bt6::ui::library {

/// A measured sound to compare with; none when there is nothing to compare with.
using Reference = std::optional<lib::FeatureVector>;

/// Everything a rebuild needs, taken on the message thread and never changed afterwards.
struct FeedCapture {
    struct Lane {
        std::string loadedPath;
        std::uint64_t loadedArticulation = 1;
        std::shared_ptr<const lib::Psr6> ranking;
        std::vector<QubEntry> communityRows;
    };

    lib::IndexSnapshot index;
    bool rankingsSettled = true;
    std::shared_ptr<const lib::Bpsr6> batch;
    std::function<lib::FavEntry(const SetIdentity&)> favouriteLookup; ///< Only for rebuilds on the message thread.
    std::shared_ptr<const std::vector<SetIdentity>> favourites;       ///< Sorted.
    bool hasBatchHook = false;
    bool hasLaneRankingHook = false;
    core::PerLane<Lane> lanes;
    bool hasCommunityHook = false;
};

/// One lane's working record while its rows are built. The editor fills one too, for its automatic loading.
struct FeedLaneContext {
    lib::IndexSnapshot index;
    Reference reference;
    std::function<lib::FavEntry(const SetIdentity&)> favouriteLookup; ///< May be empty.
    std::string loadedPath;
    std::uint64_t loadedArticulation = 1;
    bool ranked = false;
    std::shared_ptr<const lib::Psr6> ranking;
    std::optional<lib::DrumType> unclassifiedClass; ///< The class unclassified rows are judged as.
    const lib::Bpsr6* batch = nullptr;              ///< For placements.
    std::shared_ptr<const std::vector<SetIdentity>> favourites;
};

/// The rows of one rebuild, ready to be installed.
struct FeedResult {
    bool rankingsSettled = true;
    std::shared_ptr<const lib::Bpsr6> batch;
    Reference reference; ///< The batch's; none without a batch.
    core::PerLane<std::vector<QubEntry>> rows;
    core::PerLane<bool> centreValid{};
    core::PerLane<MapPoint> centre{};
    core::PerLane<std::vector<QubEntry>> communityRows;
    bool hasCommunityRows = false;
};

/// Turns the library index and the editor's session (what each lane holds, the rankings, the favourites, the
/// community rows) into the six lane lists of a library view model. A rebuild is captured on the message thread,
/// computed on the builder's thread and installed on the message thread; one that a newer rebuild of the same model
/// has overtaken is dropped. Without a builder it all happens at once. Message thread, except where said.
class LibrarySessionFeed {
public:
    /// Message thread. The feed's inputs; an empty hook means "not available".
    struct Hooks {
        std::function<lib::IndexSnapshot()> snapshot; ///< Without it rebuilds do nothing.
        std::function<bool()> rankingsSettled;        ///< True when empty.
        std::function<lib::FavEntry(const SetIdentity&)> favouriteLookup;
        std::function<std::shared_ptr<const std::vector<SetIdentity>>()> favouriteIds; ///< Sorted by their bytes.
        std::function<std::string(int lane)> lanePath; ///< "" when the lane holds nothing.
        std::function<std::uint64_t(int lane)> laneArticulation;
        std::function<std::shared_ptr<const lib::Bpsr6>()> batchRanking;
        std::function<std::shared_ptr<const lib::Psr6>(int lane)> laneRanking;
        std::function<std::vector<QubEntry>(int lane)> communityRows;
    };

    /// After every install; the editor sets it on its first feed only.
    std::function<void(LibraryViewModel&)> onInstalled;

    explicit LibrarySessionFeed(Hooks hooks);
    /// Results still in flight are dropped.
    ~LibrarySessionFeed();
    LibrarySessionFeed(const LibrarySessionFeed&) = delete;
    LibrarySessionFeed& operator=(const LibrarySessionFeed&) = delete;

    void setBuilder(std::shared_ptr<LibraryFeedBuilder> builder);

    /// Replaces the model's lists with new ones from the index and the session.
    void rebuild(LibraryViewModel& model);

    /// Re-reads the community rows only.
    void refreshCommunityRows(LibraryViewModel& model);

    // The computation, on any thread: it reads only what it is handed.

    /// Cancelled computations stop before a lane and keep what they have.
    static FeedResult compute(const FeedCapture& capture, const std::function<bool()>& cancelled);

    /// "3 dynamics · 2 RR · Qub 6 · 12 MB".
    static std::string feedFactsLine(const lib::IndexRecord& record);

    /// The rows of the lane's own drum class.
    static std::vector<QubEntry> buildLaneClassRows(const FeedLaneContext& context, int lane);

    /// Appends one row for a record of no class, or for one articulation of it.
    static void buildUnclassifiedRow(const FeedLaneContext& context, const lib::IndexRecord& record,
                                     const lib::ArticulationMeasurement* articulation, const Reference& reference,
                                     lib::DrumType judgedAs, std::vector<QubEntry>& rows);

    /// Into the model, as one batch of notifications.
    void install(LibraryViewModel& model, FeedResult&& result);

private:
    FeedCapture capture() const;

    Hooks hooks;
    std::shared_ptr<LibraryFeedBuilder> builder;
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
    std::set<LibraryViewModel*> pendingModels;
};

/// Ride and crash share the cymbal class; anything else is of no class.
lib::DrumType feedClassOfLane(int lane);

} // namespace bt6::ui::library
