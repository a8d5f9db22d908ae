#pragma once

#include "core/Clock.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace bt6::ui::library {

/// Holds back a list's load until the list has painted the new selection, so that the highlight shows first: the
/// load runs after the next paint, 250 ms after arming when no paint comes, or at once when nothing is on screen.
/// A press keeps it waiting until the button is up. The completion is posted, never run inside the handler that
/// completed it. Message thread.
class ClickLoadFence : private juce::Timer {
public:
    enum class Reason { Painted = 0, TimedOut = 1, NotOnScreen = 2 };

    static constexpr int paintWaitMs = 250;

    explicit ClickLoadFence(juce::Component& target);
    ~ClickLoadFence() override;

    /// The model's deferred load calls this.
    void arm();

    /// The press that arms the fence is still down.
    void holdForRelease();

    /// The button is up: the load waits for a paint unless one came during the press.
    void release();

    /// From the list's paint.
    void painted();

    /// Drops a waiting load.
    void clear();

    bool isArmed() const noexcept { return armed; }
    bool isTimerRunning() const noexcept { return juce::Timer::isTimerRunning(); }
    Reason lastReason() const noexcept { return reason; }
    double lastElapsedMs() const noexcept { return elapsedMs; }

    /// Stands in for the 250 ms timer.
    void timerCallback() override;

    /// Posted when the fence completes.
    std::function<void()> onDone;

    /// High-resolution milliseconds.
    std::function<double()> clockMs = core::monotonicMillis;

private:
    bool canPaint() const;
    void complete(Reason);

    juce::Component& target;
    bool armed = false;
    bool waitingForRelease = false;
    bool paintedWhileWaiting = false;
    double armedAtMs = 0.0;
    double elapsedMs = 0.0;
    Reason reason = Reason::Painted;
};

} // namespace bt6::ui::library
