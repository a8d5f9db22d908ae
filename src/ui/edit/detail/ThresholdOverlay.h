#pragma once

#include "ui/edit/waves/Columns.h"
#include "ui/widgets/sliders/B6ThresholdLine.h"

namespace bt6::ui::edit {

/// The two lines over the waveform that set a lane's detection threshold and its detail. Values are linear levels.
/// It takes no clicks itself. Message thread.
class ThresholdOverlay : public TitledComponent {
public:
    /// What one line reports. Any hook may be empty.
    struct LineHooks {
        std::function<void(float)> onLive;

        /// A drag has ended.
        std::function<void(float)> onSet;

        /// A reset, or a later click of a multiple click, with the value from before the first click.
        std::function<void(float value, float previous)> onCommit;
    };

    explicit ThresholdOverlay(const juce::String& name);

    /// Puts the lines there, also when the user has left them elsewhere.
    void setValues(float threshold, float detail);

    void setDisplayCurve(DisplayCurve);

    /// Where full scale and silence lie, in pixels from the top.
    void setBand(float top, float bottom);
    void setPlotArea(juce::Rectangle<int>, float radius);

    /// In Kit mode the threshold's rest is "off", and the labels name the lane.
    void setKitScale(bool kit, const juce::String& laneTag);

    /// A detail line that has no effect is dimmed and cannot be dragged.
    void setDetailEnabled(bool);
    void setLocked(bool);

    bool isGestureActive() const noexcept { return gestureActive; }

    void resized() override { layoutLines(); }
    void mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails&) override;

    LineHooks thresholdHooks, detailHooks;
    std::function<void(bool locked)> onLockChanged;
    std::function<void(const juce::MouseEvent&, const juce::MouseWheelDetails&)> onWheel;

private:
    /// Tells of a press or a release once the line itself has dealt with it. The line follows the pointer only once
    /// it has moved from where it was pressed, so that a click on the line leaves its level as it was.
    struct LineWidget final : widgets::B6ThresholdLine {
        using B6ThresholdLine::B6ThresholdLine;

        void mouseDown(const juce::MouseEvent&) override;
        void mouseDrag(const juce::MouseEvent&) override;
        void mouseUp(const juce::MouseEvent&) override;

        std::function<void(bool continuesClick)> onPress, onRelease;
        bool movedSincePress = false;
    };

    struct Line {
        LineWidget widget;
        const LineHooks& hooks;
        const float offBelow; ///< Lower levels are reported as 0.
        float resetValue;
        float value = resetValue;
        float valueAtPress = resetValue;

        float shownValue() const;
        void report(bool continuesClick) const;
    };

    void wire(Line&);
    void showLockMenu(juce::Point<int> screenPoint);
    double proportionToDb(double proportion) const;
    void layoutLines();
    void place(widgets::B6ThresholdLine&);

    Line threshold, detail;
    bool gestureActive = false;
    DisplayCurve curve{1.0f, 1.0f};
    juce::Range<float> band;
    juce::Rectangle<int> plotArea;
    float plotRadius = 0.0f;
};

} // namespace bt6::ui::edit
