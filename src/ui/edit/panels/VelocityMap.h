#pragma once

#include "ui/edit/curves/Flash.h"
#include "ui/edit/curves/VelocityCurve.h"
#include "ui/widgets/services/Accessibility.h"
#include "ui/widgets/services/GestureVisibilityWatcher.h"
#include "ui/widgets/undo/AllLanes.h"

namespace bt6::ui::edit {

/// The dynamics bands of a sample set with the velocity response over them. Dragging the graph bends the curve, the
/// top handles limit the sample range (the first pair) and the bottom ones set the dynamic spread (the second pair).
/// It holds only a display copy: the owner writes the public fields, while no gesture runs, and repaints.
class VelocityMap : public TitledComponent, public juce::SettableTooltipClient {
public:
    enum class Handle { RangeLow, RangeHigh, SpreadLow, SpreadHigh };

    VelocityMap();

    void setHitVelocities(std::span<const float>);
    void clearFlash();

    bool isGestureRunning() const noexcept { return gesture.has_value(); }
    void endGesture();

    /// How far the flash keeps from a band's edges, as a share of the plot.
    float flashMargin() const;

    void paint(juce::Graphics&) override;
    void mouseMove(const juce::MouseEvent&) override;
    void mouseEnter(const juce::MouseEvent&) override;
    void mouseExit(const juce::MouseEvent&) override;
    void mouseDown(const juce::MouseEvent&) override;
    void mouseDrag(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;
    void mouseDoubleClick(const juce::MouseEvent&) override;
    void modifierKeysChanged(const juce::ModifierKeys&) override;
    void enablementChanged() override;

    using CurveHook = std::function<void(double curve, bool allLanes)>;
    using PairHook = std::function<void(bool high, int value, bool allLanes)>;

    std::function<void()> onGestureBegin, onGestureEnd, onGestureCancel;
    CurveHook onCurveLive;
    PairHook onFirstPairLive, onSecondPairLive;
    std::function<void(bool allLanes)> onReset;

    /// These end a gesture that changed something, while `onGestureEnd` is empty.
    CurveHook onCurveCommit;
    PairHook onFirstPairCommit, onSecondPairCommit;

    bool noBackground = false;
    VelocityCurve velocityCurve;

    /// The hit that was played last.
    Flash flash;
    float flashVelocity = 0.0f;
    int flashGroup = 0;
    double flashNow = 0.0; ///< The time of the latest tick, in seconds.

private:
    struct Gesture {
        std::optional<Handle> handle; ///< Nothing while the curve is dragged.
        juce::Point<float> start;
        int startValue = 0;
        double startCurve = 1.0;
        bool moved = false;
    };

    void report(const Gesture&, const CurveHook&, const PairHook& range, const PairHook& spread);
    void reportLive() { report(*gesture, onCurveLive, onFirstPairLive, onSecondPairLive); }
    void describe(std::optional<Handle>);

    std::optional<Gesture> gesture;
    bool usable = true;
    AllLanesKey allLanesKey{*this, usable};
    widgets::GestureVisibilityWatcher watcher{*this, [this] { endGesture(); }};
};

} // namespace bt6::ui::edit
