#pragma once

#include "ui/widgets/overlay/UnsavedLoadPrompt.h"

namespace bt6::ui::shell::unsavedload {

/// Holds back a load into a lane that has unsaved edits until the user has said what becomes of them. One load waits at
/// a time; a newer one takes its place. Message thread.
class UnsavedLoadGate {
public:
    /// All must be filled.
    struct Hooks {
        std::function<bool(int lane)> laneHasUnsaved;
        std::function<bool()> qubEditorOpen;
        std::function<void(unsigned requestId, int lane)> showPrompt;
        std::function<bool(int lane, const std::string& name)> saveLane;
        std::function<void(int lane)> discardLane;
    };

    enum class Verdict { Proceeded, Waiting, Refused };

    explicit UnsavedLoadGate(Hooks given) : hooks(std::move(given)) {}

    /// `proceed` runs at once, after the answer, or never.
    Verdict requestLoad(int lane, std::function<void()> proceed);

    /// False, and nothing happens, unless that request is the one that waits.
    bool answer(unsigned requestId, Answer, const std::string& name);

    bool isPending(unsigned requestId) const noexcept { return pending && pending->id == requestId; }

private:
    struct Request {
        unsigned id = 0;
        int lane = 0;
        std::function<void()> proceed;
    };

    const Hooks hooks;
    std::optional<Request> pending;
    unsigned requestCounter = 0;
};

} // namespace bt6::ui::shell::unsavedload
