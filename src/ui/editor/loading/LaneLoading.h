#pragma once

#include "library/index/Fingerprint.h"
#include "ui/editor/loading/UnsavedLoadGate.h"
#include "ui/editor/loading/WorkingCopy.h"
#include "ui/widgets/sets/QubEntry.h"
#include "ui/widgets/text/UserMessages.h"

namespace bt6 {
struct LaneLoad;
struct QubLoadOutcome;
struct RetainedStackSlot;
} // namespace bt6

namespace bt6::params {
struct LaneSnapshot;
}

namespace bt6::ui::editor {

struct EditorContext;

/// A set or an audio file that the user wants in a lane.
struct UserLoad {
    int lane = 0;
    std::string path;
    std::uint64_t articulation = 0;                                ///< 0 leaves the choice to the set
    std::shared_ptr<const params::LaneSnapshot> laneSettings = {}; ///< a favourite's; null starts afresh
    std::function<void()> onLoaded = {};
    std::optional<lib::Fingerprint> favouriteId = {}; ///< The favourite whose settings came with it
};

/// A favourite set and the lane settings that it remembers.
struct FavouriteLoad {
    lib::Fingerprint id{};
    std::shared_ptr<const params::LaneSnapshot> laneSettings = {}; ///< null when it remembers none
};

/// The one road of the user's loads of a set into a lane, whatever was clicked, dragged or dropped: past the question
/// about unsaved edits, to the processor, and back to the views or to a notice. Message thread only; it takes the state
/// lock itself.
class LaneLoading {
public:
    explicit LaneLoading(EditorContext& shared);

    /// A set or audio file as it stands, as from a drop.
    void load(UserLoad);

    /// A row of a library list, clicked or dragged onto a lane. A favourite brings its remembered settings.
    void loadListRow(int lane, const library::QubEntry&);

    /// For work that ends in a load, as of dropped recordings that become a set first. `proceed` runs at once, after
    /// the user's answer, or never; the load that it ends in goes through `loadPastGate`, so the user is asked once.
    void gateLoad(int lane, std::function<void()> proceed);
    void loadPastGate(const UserLoad&);

    /// What the favourites know of a set; empty for one that is none. Set by the library's services; empty before and
    /// after, when no row brings settings.
    std::function<std::optional<FavouriteLoad>(const std::string& path)> lookUpFavourite;

    void showLoadFailure(usermsg::LoadTarget, const std::string& path, const QubLoadOutcome&);

    /// A set file that the set editor wrote, played again in `lane` from the load thread; the lane keeps its settings.
    /// `done` runs under the state lock with whether the lane plays the file as written, and never when a newer load of
    /// the lane has overtaken it.
    void reloadLane(int lane, const std::string& path, std::function<void(bool loaded)> done);

    /// The same for every other lane and every stack slot that plays `path`; `each` runs under the state lock with
    /// whether one of them plays the file as written, and never for a reload that a newer load has overtaken.
    void reloadEverywhereElse(int lane, const std::string& path, std::function<void(bool loaded)> each);

    /// The set for one zone of the hi-hat or the toms, built on the load thread (`Stacks::buildClassSlotAsync`).
    void loadZoneSet(int lane, int zone, const std::string& path, int band,
                     std::function<void(QubLoadOutcome, RetainedStackSlot)> done);

    /// The editor's own choice of a set for a lane that holds none.
    void loadChosenSet(int lane, const std::string& path, int articulation,
                       std::function<void(const QubLoadOutcome&)> done);

    /// Told of each user load as it is asked for, and of each that has reached its lane.
    std::function<void(int lane)> userLoadStarted;
    std::function<void(const UserLoad&)> userLoadFinished;

private:
    void finishUserLoad(const UserLoad&, const QubLoadOutcome&);

    shell::unsavedload::UnsavedLoadGate::Hooks gateHooks();
    /// The set editor holds edits of the lane, or a snapshot of them is being written.
    bool isBeingKept(int lane) const;
    std::optional<WorkingCopy> workingCopyOf(int lane) const;
    std::optional<WorkingCopy> droppedSetOf(int lane) const;
    std::optional<WorkingCopy> unsavedWorkOf(int lane) const;
    void showUnsavedLoadPrompt(unsigned requestId, int lane);
    void takeAnswer(unsigned requestId, int lane, shell::unsavedload::Answer, const std::string& name);
    bool saveUnsavedLane(int lane, const std::string& name);
    void discardLane(int lane);
    /// Deletes the lane's set when it was built from dropped files and is still unsaved, and forgets its sources.
    void letDroppedSetGo(int lane);

    EditorContext& editor;
    shell::unsavedload::UnsavedLoadGate unsavedLoadGate;
};

} // namespace bt6::ui::editor
