#pragma once

#include "ui/edit/overview/RowCache.h"
#include "ui/widgets/services/Accessibility.h"

namespace bt6::ui::edit {

/// All six lanes at once, a row for each, over the whole timeline or over a window of it. A click chooses a lane.
/// The setters do no work when nothing changes.
class LaneOverview : public TitledComponent {
public:
    LaneOverview();

    void setCurrentLane(int lane);
    void setRowPeaks(int row, const PeakData&, std::int64_t timelineSamples);

    /// An empty or reversed range shows the whole timeline.
    void setWindow(std::int64_t start, std::int64_t end);

    /// A bit for each lane that is heard; the others are dimmed.
    void setAudibleLanes(unsigned mask);

    /// The row that a dragged sample set would land on; -1 for none.
    void setDropLane(int lane);

    void setFixedScale(bool);

    /// Nothing is painted outside this rounded rectangle, given in the strip's own coordinates.
    void setClipShape(juce::Rectangle<float> shape, float radius);

    /// While the transport plays, peaks that arrived since it started show only up to the playhead. `stamp` tells one
    /// playback from the next. A negative playhead lifts the limit.
    void setPlayLimit(std::int64_t playhead, std::int64_t stamp);

    void setMirrorStats(MirrorStats* stats) { cache.setMirrorStats(stats); }

    /// The columns that hold the waveforms.
    juce::Range<int> plotArea() const { return geometry().plotArea(); }

    /// The lane of the row at that height.
    std::optional<int> laneAt(float y) const;

    /// The sample up to which a row may be drawn.
    std::int64_t rowValidEnd(int row) const;

    void paint(juce::Graphics&) override;
    void paintOverChildren(juce::Graphics&) override;
    void mouseUp(const juce::MouseEvent&) override;
    void mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails&) override;

    std::function<void(int lane)> onLaneClicked;
    std::function<void(std::int64_t sample, double fraction, float deltaX, float deltaY)> onWheel;

private:
    struct PlayLimit {
        std::int64_t sample = 0;
        std::int64_t stamp = 0;
        core::PerLane<std::int64_t> rowFloor{}; ///< What each row held when the playback began.
    };

    struct BackgroundKey {
        OverviewGeometry geometry;
        float pixelScale = 1.0f;
        bool colourSafe = false;

        bool operator==(const BackgroundKey&) const = default;
    };

    OverviewGeometry geometry() const { return {getWidth(), getHeight(), fixedScale}; }
    float opacityOf(int lane) const;
    void invalidateBackground();
    void repaintRange(juce::Range<std::int64_t> samples);
    void renderBackground(const BackgroundKey&);
    void paintLabel(juce::Graphics&, int lane) const;

    core::PerLane<RowWave> waves;
    std::int64_t timelineSamples = 0;
    juce::Range<std::int64_t> window;
    int currentLane = core::Lane::Snare;
    int dropLane = -1;
    unsigned audibleLanes = (1u << core::laneCount) - 1;
    bool fixedScale = false;
    std::optional<PlayLimit> playLimit;
    juce::Rectangle<float> clipShape;
    float clipRadius = 0.0f;

    juce::Image background;
    std::optional<BackgroundKey> backgroundKey;
    RowCache cache{waves};
};

} // namespace bt6::ui::edit
