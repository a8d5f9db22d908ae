#pragma once

#include "library/settings/KnobMode.h"
#include "ui/widgets/sliders/B6Slider.h"

namespace bt6::ui::widgets {

/// The rotary control: a 270° ring with the value inside and an optional caption underneath.
class B6Knob : public B6Slider {
public:
    B6Knob();
    ~B6Knob() override;

    /// For every knob of the process, those made later included.
    static void setKnobMode(lib::KnobMode);
    static lib::KnobMode currentKnobMode();

    /// Shown in capitals; also the name and the accessible title.
    void setLabel(const juce::String&);

    /// The arc starts at the top, and a drag snaps to the centre when it comes close.
    void setBipolar(bool);

    /// A double-click in here types a value; anywhere else it resets.
    juce::Rectangle<int> readoutBounds() const;

    double snapValue(double value, DragMode) override;
    void mouseDoubleClick(const juce::MouseEvent&) override;

    /// Scales the readout. Below 1 the readout also shrinks until it fits the ring.
    float textScale = 1.0f;

protected:
    void paintControl(juce::Graphics&) override;
    juce::String plainValueText(double value) const override;
    juce::String entryLabel() const override { return caption; }

private:
    struct Readout {
        juce::Font valueFont, unitFont;
        float valueWidth = 0.0f, unitWidth = 0.0f;
        bool stacked = false; ///< The unit stands under the value.

        float gap() const noexcept { return !stacked && unitWidth > 0.0f ? 1.0f : 0.0f; }
        float width() const noexcept { return stacked ? std::max(valueWidth, unitWidth) : valueWidth + gap() + unitWidth; }
        float height() const { return valueFont.getHeight() + (stacked ? unitFont.getHeight() : 0.0f); }
    };

    int captionHeight() const;
    juce::Rectangle<float> face() const;
    Readout measureReadout(float scale) const;
    Readout fitReadout() const;
    void reportOverflow(const Readout&);
    void paintRing(juce::Graphics&) const;
    void paintReadout(juce::Graphics&, const Readout&) const;
    void paintCaption(juce::Graphics&) const;

    juce::String caption;
    bool bipolar = false;
    bool overflowReported = false;
};

} // namespace bt6::ui::widgets
