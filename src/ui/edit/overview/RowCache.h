#pragma once

#include "core/Lane.h"
#include "ui/edit/overview/OverviewGeometry.h"
#include "ui/edit/overview/RowWave.h"
#include "ui/edit/waves/StripMirror.h"

namespace bt6::ui::edit {

/// The pictures of the overview's rows while it shows a moving window. Each is wider than the window by a margin on
/// both sides, so scrolling only shifts it; playing forward renews at most one for each paint, before its margin runs
/// out; and new peaks redraw only their own columns.
class RowCache {
public:
    /// What a paint is about to show.
    struct View {
        OverviewGeometry geometry;
        juce::Range<std::int64_t> window; ///< Not empty.
        float pixelScale = 1.0f;
        bool colourSafe = false;
        int currentLane = 0;

        double samplesPerPixel() const noexcept;
        int marginPixels() const noexcept;
        double marginSamples() const noexcept;
    };

    explicit RowCache(const core::PerLane<RowWave>& wavesToShow) : waves(wavesToShow) {}

    void update(const View&);

    /// After `update`. Draws nothing right of the sample `validEnd`.
    void drawRow(juce::Graphics&, const View&, int row, std::int64_t validEnd, float opacity);

    void peaksChangedFrom(int row, std::int64_t sample);
    void setMirrorStats(MirrorStats*);

    /// How many whole pictures have been drawn. Tests read it; nothing in the product needs it.
    int renderCount() const noexcept { return renders; }

private:
    struct RowImage {
        juce::Image image;
        StripMirror mirror;
        std::int64_t start = 0; ///< The sample at its left edge.
        View madeFor;
        std::optional<std::int64_t> pendingFrom;
    };

    bool looksRight(int row, const View&) const;
    void render(int row, const View&, std::int64_t start);
    void patch(int row, const View&, std::int64_t fromSample);
    void drawWave(juce::Image&, int row, const View&, juce::Range<int> columns) const;

    const core::PerLane<RowWave>& waves;
    core::PerLane<RowImage> images;
    juce::Image scratch;
    std::int64_t lastWindowStart = 0;
    int renders = 0;
};

} // namespace bt6::ui::edit
