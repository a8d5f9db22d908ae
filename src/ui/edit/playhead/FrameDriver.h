#pragma once

#include "core/Clock.h"
#include "ui/edit/playhead/FrameClock.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace bt6::ui::edit {

/// How evenly a playhead moved, for the diagnostic log.
struct FrameStats {
    struct Timing {
        std::uint64_t count = 0;
        double sumMs = 0.0;
        double maxMs = 0.0;

        void add(double ms) noexcept
        {
            ++count;
            sumMs += ms;
            maxMs = std::max(maxMs, ms);
        }
    };

    Timing reportLatency, lateness, callback, paint, requestToPaint;
    std::uint64_t movedFrames = 0;
    std::uint64_t lateFrames = 0;
    std::uint64_t beyondCoverageFrames = 0;
    std::array<std::uint64_t, 3> repaintsAfterPeriods{}; ///< One, two, more.
};

/// Calls back once for each refresh of the display that shows a component. It detaches itself when the component is
/// hidden or minimised. Message thread.
class FrameDriver : private juce::AsyncUpdater {
public:
    /// `step` gets the time at which the frame will be seen, and answers whether it asked for a repaint.
    FrameDriver(juce::Component&, const core::Clock&, std::function<bool(double frameMs)> step);

    void setRunning(bool);
    bool isRunning() const noexcept { return running; }

    /// Whether frames are really arriving.
    bool isTicking() const noexcept;

    /// Runs the component's paint, timing it while frames run.
    void timePaint(const std::function<void()>& paint);

    std::function<void()> onHidden;
    FrameStats stats;

private:
    void onVblank(double seconds);
    void noteRepaint(double frameMs, double nowMs) noexcept;
    void handleAsyncUpdate() override;

    juce::Component& component;
    const core::Clock& clock;
    const std::function<bool(double)> step;
    bool running = false;
    FrameClock frameClock;
    std::optional<double> lastCallbackMs, lastRepaintFrameMs, repaintRequestMs;
    std::optional<juce::VBlankAttachment> attachment;
};

} // namespace bt6::ui::edit
