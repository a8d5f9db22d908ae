/*
 * Compares the model's edit counter on each tick with the last count seen, saved and snapshotted,
 * and starts a write when they call for one. `snapshotEdits` marks the count already handed over,
 * and `inFlight` holds back further writes from `tick` until the callback arrives.
 */
#include "ui/qubedit/flows/SnapshotScheduler.h"

#include "ui/qubedit/logic/UnsavedSnapshots.h"

namespace bt6::ui::qubedit {

SnapshotScheduler::SnapshotScheduler(QubEditDeps& deps, logic::QubEditViewModel& viewModel,
                                     std::function<void()> dirtyReport, std::function<std::uint32_t()> clock)
    : bundle(deps), view(viewModel), reportDirty(std::move(dirtyReport)), clockMs(std::move(clock)),
      seenEdits(viewModel.model.editCounter), snapshotEdits(viewModel.model.editCounter),
      self(std::make_shared<SnapshotScheduler*>(this))
{}

SnapshotScheduler::~SnapshotScheduler() = default;

bool SnapshotScheduler::writes() const
{
    return bundle.snapshots != nullptr && view.openState == logic::OpenState::Loaded;
}

void SnapshotScheduler::tick()
{
    if (reportDirty)
        reportDirty();
    if (!writes())
        return;
    const auto& model = view.model;
    const std::uint64_t edits = model.editCounter;
    const std::uint32_t now = clockMs();
    // Once the published edits are saved, the owner is told a single time; clearing `published`
    // prevents repeats.
    if (bundle.liveLane && published && edits == model.savedEditCounter) {
        published = false;
        snapshotEdits = edits;
        bundle.snapshots->unsavedResolved();
    }
    if (edits != seenEdits) {
        seenEdits = edits;
        changedAt = now;
        if (!bundle.liveLane)
            return;
    }
    // The unsigned subtraction survives a wrap of the clock: from 4294967000 to 1704 is 2000 ms,
    // which counts as rested.
    const bool rested = bundle.liveLane || now - changedAt >= restMs;
    if (edits != model.savedEditCounter && !inFlight && edits != snapshotEdits && rested)
        write(edits);
}

void SnapshotScheduler::write(std::uint64_t edits)
{
    // Marked before the job is made, so if there is no job, this edit count is not tried again on
    // every tick.
    snapshotEdits = edits;
    auto job = logic::makeSnapshotJob(view);
    if (!job)
        return;
    // Set before the call, so that a callback running inside it still has the last word.
    inFlight = true;
    if (bundle.liveLane)
        published = true;
    bundle.snapshots->writeSnapshot(std::move(*job),
                                    [alive = std::weak_ptr<SnapshotScheduler*>(self), edits](std::string path) {
                                        const auto owner = alive.lock();
                                        if (owner == nullptr)
                                            return;
                                        auto& scheduler = **owner;
                                        scheduler.inFlight = false;
                                        // Nothing was written: the same edits are tried again once they have rested.
                                        if (path.empty() && scheduler.snapshotEdits == edits)
                                            scheduler.snapshotEdits = edits - 1;
                                    });
}

// Waits neither for the rest time nor for a write in flight. The callback is empty because nothing
// is retried after this.
void SnapshotScheduler::handOverLastJob()
{
    if (!writes())
        return;
    const auto& model = view.model;
    if (model.editCounter == model.savedEditCounter || model.editCounter == snapshotEdits)
        return;
    snapshotEdits = model.editCounter;
    if (auto job = logic::makeSnapshotJob(view))
        bundle.snapshots->writeSnapshot(std::move(*job), [](std::string) {});
}

// Moving both marks to the current count leaves `tick` nothing to write until the next edit.
void SnapshotScheduler::forgetEdits()
{
    seenEdits = snapshotEdits = view.model.editCounter;
    published = false;
}

} // namespace bt6::ui::qubedit
