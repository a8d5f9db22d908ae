#pragma once

#include "ui/qubedit/QubEditDeps.h"
#include "ui/qubedit/logic/QubEditViewModel.h"

#include <functional>
#include <memory>

namespace bt6::ui::qubedit {

/// When the set editor writes unsaved work away: after edits have rested for two seconds, or at once for the lane's
/// own set, one write at a time. A write that failed is tried again at the next tick that finds the edits rested,
/// and closing the editor hands over a last job for what no snapshot holds yet. Message thread; the writing itself
/// is the owner's, on its workers.
class SnapshotScheduler {
public:
    static constexpr std::uint32_t restMs = 2000;
    static constexpr int liveTickMs = 30;
    static constexpr int restingTickMs = 500;

    SnapshotScheduler(QubEditDeps& bundle, logic::QubEditViewModel& view, std::function<void()> reportDirty,
                      std::function<std::uint32_t()> clockMs);
    ~SnapshotScheduler();

    void tick();
    /// At teardown: hands the owner a job for edits that no snapshot holds, without waiting for it.
    void handOverLastJob();
    /// The user threw the edits as they stand away: nothing of them is written any more.
    void forgetEdits();

private:
    bool writes() const;
    void write(std::uint64_t edits);

    QubEditDeps& bundle;
    logic::QubEditViewModel& view;
    std::function<void()> reportDirty;
    std::function<std::uint32_t()> clockMs;
    std::uint64_t seenEdits = 0;
    std::uint64_t snapshotEdits = 0;
    std::uint32_t changedAt = 0;
    bool inFlight = false;
    bool published = false;
    std::shared_ptr<SnapshotScheduler*> self;
};

} // namespace bt6::ui::qubedit
