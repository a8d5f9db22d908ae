#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <functional>

namespace bt6::ui::widgets {

/// An undo step for a change that is already in effect when it is recorded: its first perform changes nothing, a
/// redo applies the state after and an undo the state before. Both states are held, so neither reads anything again.
template <typename State>
class AppliedChange final : public juce::UndoableAction {
public:
    AppliedChange(State previous, State chosen, std::function<void(const State&)> applyState)
        : before(std::move(previous)), after(std::move(chosen)), apply(std::move(applyState))
    {}

    bool perform() override
    {
        if (!std::exchange(firstPerform, false))
            apply(after);
        return true;
    }

    bool undo() override
    {
        apply(before);
        return true;
    }

private:
    const State before, after;
    const std::function<void(const State&)> apply;
    bool firstPerform = true;
};

} // namespace bt6::ui::widgets
