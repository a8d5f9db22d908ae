#pragma once

#include <juce_events/juce_events.h>

namespace bt6 {

/// JUCE reads the window system's events when the connection's socket turns readable. Some of its own calls made
/// outside that reading (a window taken down as a dialog or menu closes, a finished shared-memory paint looked for)
/// draw every event that has come into the connection's queue, where nothing wakes the loop for them: the window below
/// a closed dialog or menu is not redrawn, and a key pressed in a dialog is not acted on, until the next event comes,
/// as when the mouse moves. This looks at the queue often and, where events wait in it, sends the connection an event
/// that JUCE passes over, so that its next read takes them all. Message thread; does nothing without a display.
class StrandedWindowEvents final : private juce::Timer {
public:
    StrandedWindowEvents();
    ~StrandedWindowEvents() override;

    /// Events read off the connection and not yet handled.
    static int waiting();

private:
    static constexpr int lookEveryMs = 10;

    void timerCallback() override;

    unsigned long wakeWindow = 0; ///< a window of JUCE's connection that no component owns
    unsigned long wakeType = 0;   ///< the type of the event that wakes the loop
};

} // namespace bt6
