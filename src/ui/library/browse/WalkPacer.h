#pragma once

#include "ui/library/browse/SubtreeWalk.h"

#include <juce_events/juce_events.h>

#include <cstdint>
#include <functional>
#include <memory>

namespace bt6::ui::library::browse {

/// Paces a subtree walk on the message thread: a slice of 6 ms every 15 ms, and a new listing of what it found no
/// more often than every 120 ms while it goes on, and once more when it ends. It serves only the walk it was started
/// with, and stops by itself once that walk is no longer the one its pane shows. Message thread.
class WalkPacer : private juce::Timer {
public:
    /// Called on every tick; the pane answers with `step`.
    std::function<void()> onTick;

    ~WalkPacer() override { stopTimer(); }

    /// Begins to tick for `walk`.
    void start(const std::shared_ptr<SubtreeWalk>& walk);
    void stop();

    /// Walks one slice of `current`, the walk that the pane holds now. `shown` when the pane lists the walk's results,
    /// `shownCount` how many it had found at the last listing. True when the pane should list them again.
    bool step(const std::shared_ptr<SubtreeWalk>& current, bool shown, std::uint64_t shownCount);

private:
    void timerCallback() override;

    std::weak_ptr<SubtreeWalk> target;
    double lastListingMs = 0.0;
};

} // namespace bt6::ui::library::browse
