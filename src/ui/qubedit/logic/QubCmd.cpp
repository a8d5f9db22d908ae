/*
 * Applies each command before keeping it, so the history holds no refused one, then drops the
 * oldest until count and summed cost fit.
 */
#include "ui/qubedit/logic/QubCmd.h"

namespace bt6::ui::qubedit::logic {

bool QubEditHistory::perform(std::unique_ptr<QubCmd> command, QubEditModel& model)
{
    if (!command || !command->apply(model))
        return false;
    // Read after apply, because a command may build its parts there and grow.
    const std::uint64_t cost = command->memoryCost();
    undo.push_back({std::move(command), cost});
    redo.clear();
    trim();
    return true;
}

void QubEditHistory::trim()
{
    for (;;) {
        std::uint64_t total = 0;
        for (const Entry& entry : undo)
            total += entry.cost;
        if (undo.size() > maxEntries || (total > maxCostBytes && undo.size() > 1))
            undo.erase(undo.begin());
        else
            return;
    }
}

void QubEditHistory::clear()
{
    undo.clear();
    redo.clear();
}

} // namespace bt6::ui::qubedit::logic
