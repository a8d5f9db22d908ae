#pragma once

#include "core/Lane.h"

#include "library/index/IndexRecord.h"
#include "library/ranking/Ranking.h"
#include "ui/widgets/sets/QubEntry.h"
#include <set>

namespace bt6::ui::editor {

struct EditorContext;
class LibraryLink;
class LibraryMatching;

/// Gives each lane that has no set the library's best match for it, so that a new instance makes sound before anyone
/// browses, and keeps the store of the other input modes stocked the same way. One pass per tick; a lane that cannot
/// be decided yet is looked at again on the next. Message thread.
class LoadScout {
public:
    using Candidate = library::QubEntry;

    LoadScout(EditorContext&, LibraryLink&, LibraryMatching&);

    void scoutAutoLoad();

    /// The sets of the library that fit the lane, in the order of the lane's list.
    const std::vector<Candidate>& laneCandidates(int lane);

    /// The user chose a set for the lane, so the scout leaves it, and outside kit mode every lane, alone.
    void userLoadStarted(int lane);

    /// After a restore: every lane is looked at again.
    void rearm();

    /// The library changed its folders.
    void dropCandidates() { cache = {}; }

    /// Runs after an automatic load has reached a lane.
    std::function<void(int lane)> onLoaded;

private:
    struct LaneCache {
        bool valid = false;
        std::uint64_t generation = 0;
        std::shared_ptr<const lib::Psr6> match;
        std::vector<Candidate> candidates;
    };

    enum class Choice { None, Wait, Take };

    void applyArrivals();
    void stockStores(bool kit, bool busy);
    void loadLanes(bool kit, bool busy);
    bool isOccupied(int lane, bool kit) const;
    Choice choose(int lane, bool busy, const std::set<std::string>& used, std::optional<Candidate>& chosen);
    void finishScoutLoad(int lane, const std::string& path, const std::string& error);

    EditorContext& editor;
    LibraryLink& link;
    LibraryMatching& matching;

    int seenModeSwitches = -1;
    core::PerLane<bool> settled{}, stocked{}, userChosen{};
    core::PerLane<int> waitTicks{};
    core::PerLane<LaneCache> cache{};
    std::optional<lib::IndexSnapshot> passSnapshot;
};

} // namespace bt6::ui::editor
