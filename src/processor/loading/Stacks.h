#pragma once

#include "processor/lanes/ParameterSync.h"
#include "processor/loading/QubBuild.h"

namespace bt6 {

/// A slot outside any stack, with what played it: the editor's undo records keep these.
struct RetainedStackSlot {
    state::StackSlot slot;
    engine::InstrumentPtr instrument;
};

/// The sets that the lanes layer over their own. Slot n of a lane's record and of the engine always belong together.
/// Under the state lock. The operations that load do so at once, and return an empty text or the reason for the user.
class Stacks {
public:
    using ClassSlotCallback = std::function<void(QubLoadOutcome, RetainedStackSlot)>;

    Stacks(ProcessorContext& shared, LanePublisher& lanePublisher, ParameterSync& parameterSync)
        : context(shared), publisher(lanePublisher), sync(parameterSync)
    {}

    std::string loadIntoStackSlot(int lane, int slot, const std::string& path);

    /// Builds the slot's set again from `path`, which was written over, on the load thread, and keeps the slot's
    /// settings. `done` runs on the message thread, under the state lock, with an empty text or the reason; the slot is
    /// left alone if it has let go of `path` or the state was restored meanwhile. A set built while the standalone
    /// program exports goes in once the export has ended.
    void reloadStackSlotAsync(int lane, int slot, const std::string& path, std::function<void(std::string error)> done);

    /// Every tick. Goes on with the reloads that an export held back, once it has ended.
    void noticeEndedExport();

    /// Whether a slot's set waits for the standalone export to end before it goes in.
    bool isHoldingForExport() const noexcept { return !heldForExport.empty(); }

    /// A stack plays in place of the lane's own set, so that set joins it too unless it is there.
    std::string addToLaneStack(int lane, const std::string& path);

    /// Closes the gap. Empty when there was no such slot.
    RetainedStackSlot takeStackSlot(int lane, int slot);

    /// Inserts at `position` and empties `retained`. False changes nothing.
    bool restoreStackSlot(int lane, int position, RetainedStackSlot& retained);

    /// Loads the slots whose instrument is not the one that they name, drops those that do not load, and publishes.
    void reloadLaneStack(int lane);

    /// Moves all slots into another lane's stack, as far as it has room. Both lanes must exist.
    void moveStack(int fromLane, int toLane);

    /// Builds the set for one zone of the hi-hat or the toms. `band` is the articulation to play, or 0. The callback
    /// may be empty; it is called on the message thread, at once when the request makes no sense.
    void buildClassSlotAsync(int lane, int zone, const std::string& path, int band, ClassSlotCallback callback);

    /// Exchanges `retained`, which may be empty, with the zone's slot; a second call undoes the first.
    /// False changes nothing.
    bool installClassSlot(int lane, int zone, RetainedStackSlot& retained, state::SlotKind kind);

private:
    struct SlotReload {
        int lane = 0;
        int slot = 0;
        std::string path;
        QubBuild build;
        std::uint32_t restores = 0;
        std::function<void(std::string error)> done;
    };

    state::LaneStackState& stackOf(int lane) { return context.retainedState.stacks.lanes[lane]; }
    bool reloadSlot(int lane, int slot);
    void installReload(SlotReload reload);
    std::string buildIntoSlot(int lane, int slot, const std::string& path, bool keepSettings);
    std::string installIntoSlot(int lane, int slot, const std::string& path, const QubBuild& build, bool keepSettings);
    bool refit(RetainedStackSlot& retained, int lane, int slot) const;
    int placeFor(const state::StackSlot& slot, int lane);
    void publish(int lane);

    ProcessorContext& context;
    LanePublisher& publisher;
    ParameterSync& sync;
    std::vector<SlotReload> heldForExport;
};

} // namespace bt6
