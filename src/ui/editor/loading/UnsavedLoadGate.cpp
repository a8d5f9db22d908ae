/*
 * A load into a lane with nothing unsaved runs at once; one that would overwrite unsaved work is
 * refused while the set editor is open, and otherwise parked behind a prompt. The prompt's answer
 * carries the request's id, and the lane is saved or discarded before the parked load runs. A
 * cancel or a failed save drops the load.
 */
#include "ui/editor/loading/UnsavedLoadGate.h"

#include "core/log/Log.h"

namespace bt6::ui::shell::unsavedload {
namespace {

enum class Decision { Refused, Superseded, Asked, StaleAnswer, SaveFailed, Saved, Discarded, Cancelled };

void trace(Decision decision, auto... values)
{
    constexpr std::uint16_t traceGate = 3088;
    log::trace(traceGate, {static_cast<int>(decision), values...});
}

} // namespace

UnsavedLoadGate::Verdict UnsavedLoadGate::requestLoad(int lane, std::function<void()> proceed)
{
    if (!hooks.laneHasUnsaved(lane)) {
        proceed();
        return Verdict::Proceeded;
    }
    if (hooks.qubEditorOpen()) {
        trace(Decision::Refused, lane);
        return Verdict::Refused;
    }

    // The older request's `proceed` is dropped without ever running.
    if (pending)
        trace(Decision::Superseded, pending->lane, lane);
    pending = {++requestCounter, lane, std::move(proceed)};
    trace(Decision::Asked, lane);
    hooks.showPrompt(requestCounter, lane);
    return Verdict::Waiting;
}

bool UnsavedLoadGate::answer(unsigned requestId, Answer given, const std::string& name)
{
    if (!isPending(requestId)) {
        trace(Decision::StaleAnswer, -1, requestId, pending ? pending->id : 0);
        return false;
    }

    // Emptied before any hook or `proceed` runs, so that a load requested from inside them finds
    // the slot free.
    const auto request = *std::exchange(pending, {});
    auto decision = Decision::Cancelled;
    if (given == Answer::Save) {
        decision = hooks.saveLane(request.lane, name) ? Decision::Saved : Decision::SaveFailed;
    } else if (given == Answer::Discard) {
        hooks.discardLane(request.lane);
        decision = Decision::Discarded;
    }

    trace(decision, request.lane);
    if (decision == Decision::Saved || decision == Decision::Discarded)
        request.proceed();
    return true;
}

} // namespace bt6::ui::shell::unsavedload
