#pragma once

#include "ui/edit/timeline/PlayheadFollower.h"
#include "ui/edit/timeline/WaveColumn.h"
#include "ui/edit/view/ViewContext.h"

namespace bt6::ui::edit {

/// Which stretch of the track is on show, and where the playhead is: zoom, following, seeking, and the window that is
/// shared with the other pages.
class TimelineNavigator {
public:
    TimelineNavigator(const ViewContext&, WaveColumn&);

    /// Empty when seeking is not possible.
    void setSeekHandler(std::function<void(std::int64_t position)>);

    /// The transport's position; for a moment after a seek the sought one, until the host has caught up.
    std::int64_t playheadSamples();

    /// Fits the lane's timeline and zoom to the model.
    void syncFromModel();

    void tick(double seconds);

    /// Centres the position, leaves it there, and takes the transport along.
    void goTo(std::int64_t position);

    /// Back to the start, following. With `publish` the other pages come too.
    void resetToStart(bool publish);

    /// The timeline lost that many samples at its front.
    void shiftBack(std::int64_t samples);

    /// The timeline is another one from the next sync on.
    void startAfresh() noexcept { syncedEpoch.reset(); }

    bool isFollowing() const noexcept { return follower.state.following; }

    /// The lane shows another stretch.
    std::function<void()> onWindowChanged;

private:
    struct SeekHold {
        std::int64_t position;
        double untilMs;
    };

    void seekTo(std::int64_t position);
    void showPlayhead(std::int64_t position);
    double playheadAgeMs(std::int64_t position) const;
    core::Range contentExtent() const;

    double samplesPerVisibleSecond() const { return context.sampleRate() * column.widthScale(); }
    std::optional<double> wantedSpan() const;
    void storeZoom();

    void setFollowing(bool);
    void userChangedView(bool panned);
    void adoptSharedWindow();
    void windowChanged();
    void publishWindow();

    const ViewContext& context;
    WaveColumn& column;
    DetailLane& lane;
    PlayheadFollower follower;
    std::function<void(std::int64_t)> seek;
    std::optional<SeekHold> seekHold;
    std::optional<std::uint64_t> syncedEpoch;
    bool zoomChosen = false;
};

} // namespace bt6::ui::edit
