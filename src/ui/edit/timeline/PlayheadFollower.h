#pragma once

#include "core/RangeSet.h"
#include "core/log/Trace.h"
#include "ui/edit/detail/TimelineWindow.h"
#include "ui/edit/view/ScrollWindows.h"

#include <functional>
#include <optional>

namespace bt6::ui::edit {

/// Decides, once a tick, whether a view keeps the playhead in sight and where it must jump to for that. The smooth
/// scrolling in between is the lane's own.
class PlayheadFollower {
public:
    struct Tick {
        std::int64_t playhead = 0; ///< Not negative.
        bool playing = false;
        bool live = false; ///< The newest audio belongs at the right edge.
        bool openEnded = false; ///< The timeline may grow past its content so that the view can start there.
        double seconds = 0.0;
    };

    struct Hooks {
        /// Where there is audio; a stopped playhead outside it is not worth showing.
        std::function<core::Range()> contentExtent;
        std::function<void(std::uint16_t code, const diag::TraceArgs&)> trace;
    };

    explicit PlayheadFollower(Hooks followerHooks) : hooks(std::move(followerHooks)) {}

    /// The window to move to, if any.
    std::optional<ScrollWindow> update(const Tick&, const logic::TimelineWindow&);

    /// For another timeline.
    void reset() noexcept { state = {}; }

    /// The timeline lost that many samples at its front.
    void shiftBack(std::int64_t samples) noexcept;

    struct State {
        bool following = false;
        bool framed = false; ///< The one-time first framing is over.
        std::optional<std::int64_t> lastCentredAt;
        std::optional<Tick> lastTick;
    } state;

private:
    bool engages(const Tick&, const logic::TimelineWindow&) const noexcept;
    ScrollWindow firstFrame(const Tick&, const logic::TimelineWindow&) const;
    std::optional<ScrollWindow> keepInSight(const Tick&, const logic::TimelineWindow&);
    std::int64_t anchorOf(const Tick&) const;

    const Hooks hooks;
};

} // namespace bt6::ui::edit
