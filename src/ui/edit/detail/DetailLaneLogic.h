#pragma once

#include "ui/edit/detail/LaneIntent.h"
#include "ui/edit/detail/MarkerLayout.h"

#include <variant>

namespace bt6::ui::edit::logic {

/// A zoomed lane without its drawing: the window, the markers in it, and what pointer and keys make of them. It calls
/// nothing; every gesture ends in a `LaneIntent`. Coordinates are pixels of the lane.
class DetailLaneLogic {
public:
    struct Layout {
        std::vector<MarkerView> hits, crosses, pending;

        std::size_t size() const noexcept { return hits.size() + crosses.size() + pending.size(); }
    };

    /// A hit while it is dragged.
    struct Drag {
        MarkerView preview;
        std::int64_t deltaSamples = 0;
    };

    TimelineWindow window;
    int height = 1;
    DisplayCurve curve;
    bool fixedMetrics = false;
    bool clickSeeks = false;

    // Each setter answers whether anything changed.
    bool setMode(ViewMode);
    bool setEditable(bool);

    /// The hits come in order of position. A press on a hit that is no longer there as it was is dropped.
    bool replaceHits(std::span<const LaneHit>);
    bool setSelection(std::optional<HitKey> primary, std::span<const HitKey> extra);
    bool setCrossMarkers(std::span<const LaneMarker>);
    bool setPendingMarkers(std::span<const LaneMarker>);

    ViewMode mode() const noexcept { return viewMode; }
    bool canEdit() const noexcept { return editable && viewMode != ViewMode::Live; }
    MarkerMetrics metrics() const noexcept;
    const Layout& layout();

    /// True when the press found nothing to take hold of, and so pans.
    bool pointerDown(double x, double y, bool toggleModifier, bool rangeModifier);
    void pointerMove(double x, double y);
    LaneIntent pointerUp();
    LaneIntent doubleClick(double x) const;
    LaneIntent keyIntent(KeyAction, double nowMs);

    /// A hit that was added by hand gets a new key when it moves; its nudges stay one gesture.
    void followNudgedHit(HitKey from, HitKey to) noexcept;

    std::optional<Drag> drag() const;

    /// The left and right end of a range that is being selected.
    std::optional<std::pair<double, double>> rangeBand() const;

private:
    struct Pan {
        double origin;
    };
    struct RangeSelect {};
    struct HitPress {
        LaneHit hit;
        double hitX;
        bool toggles;
    };
    struct Press {
        std::variant<Pan, RangeSelect, HitPress> kind;
        double downX, downY;
        double x, y;
        bool moved = false;
    };

    template <typename T>
    bool replace(std::vector<T>& stored, std::span<const T> offered);

    const HitPress* pressedHit() const noexcept { return press ? std::get_if<HitPress>(&press->kind) : nullptr; }
    void cancelHitPress() noexcept;
    const LaneHit* hitAt(double x, double y) const;
    std::int64_t sampleUnder(double x) const noexcept;
    bool seeksOnClick() const noexcept { return clickSeeks && viewMode != ViewMode::Live; }
    void select(std::optional<HitKey>) noexcept;
    LaneIntent intentOfRelease() const;
    LaneIntent nudge(KeyAction, double nowMs);

    ViewMode viewMode = ViewMode::Kit;
    bool editable = true;
    std::vector<LaneHit> hits;
    std::vector<LaneMarker> crossMarkers, pendingMarkers;
    std::optional<HitKey> selected;
    std::vector<HitKey> extraSelection;

    Layout visible;
    std::optional<TimelineWindow> laidOutFor;

    std::optional<Press> press;
    std::optional<HitKey> lastNudged;
    double lastNudgeMs = 0.0;
    std::uint32_t nudgeGesture = 0;
};

} // namespace bt6::ui::edit::logic
