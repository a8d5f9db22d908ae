#pragma once

#include "core/Clock.h"
#include "core/log/Trace.h"
#include "ui/edit/detail/TimelineWindow.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace bt6::ui::edit {

/// Bands that show the length of a time window behind each hit while its control is held, and fade a second after.
class WindowPreview : private juce::Timer {
public:
    using Trace = std::function<void(std::uint16_t code, const diag::TraceArgs&)>;

    WindowPreview(juce::Component& lane, const core::Clock&, Trace);

    void hold(float windowMs);
    void release();
    void cancel();

    bool isHeld() const noexcept { return state == State::Held; }
    bool isShown() const noexcept { return state != State::Hidden; }

    void paint(juce::Graphics&, const logic::TimelineWindow&, float top, float bottom) const;

    /// Where the bands begin, in ascending order.
    std::vector<std::int64_t> positions;

private:
    enum class State { Hidden = 0, Held = 1, Lingering = 2, Fading = 3 };

    void timerCallback() override;
    double msInState() const noexcept { return clock.nowMillis() - sinceMs; }

    juce::Component& lane;
    const core::Clock& clock;
    const Trace trace;
    State state = State::Hidden;
    float lengthMs = 0.0f;
    float alpha = 0.0f;
    double sinceMs = 0.0; ///< The start of the hold, then the release.
};

} // namespace bt6::ui::edit
