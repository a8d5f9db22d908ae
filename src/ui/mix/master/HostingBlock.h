/*
 * Declares the master strip's hosting panel, which shows a copied state and reports clicks through
 * callbacks. The owner passes in new state with show(), and the mouse handlers test against the
 * rectangles that resized() last stored.
 */
#pragma once

#include "ui/mix/model/MixBackend.h"
#include "ui/mix/strips/Knobs.h"
#include "ui/widgets/services/Accessibility.h"
#include "ui/widgets/sliders/B6HSlider.h"
#include "ui/widgets/undo/ParameterButtonUndo.h"

namespace bt6::ui::mix {

/// A panel of the master strip with its heading.
void drawLabelledPanel(juce::Graphics&, juce::Rectangle<int> box, const juce::String& heading, bool muted);

/// The master strip's controls for the hosted plug-in: its switch, its output mix, its name and the crossfade to it.
class HostingBlock final : public TitledComponent {
public:
    // The crossfade row ends at 61 + 20 = 81, which leaves 6 below it; keep this in step with
    // resized().
    static constexpr int height = 87;

    HostingBlock(juce::AudioProcessorValueTreeState&, shell::ParamUndo&);

    void show(const MasterState&);

    void paint(juce::Graphics&) override;
    void resized() override;
    void mouseMove(const juce::MouseEvent& event) override { setHover(isOnArrow(event.getPosition())); }
    void mouseExit(const juce::MouseEvent&) override { setHover(false); }
    void mouseUp(const juce::MouseEvent&) override;

    std::function<void()> onOpenOutputMix, onPickPlugin, onOpenPluginEditor;

private:
    class SqButton final : public juce::Button {
    public:
        enum class Kind { Mixer, Power };

        SqButton(const juce::String& name, Kind);
        void paintButton(juce::Graphics&, bool highlighted, bool down) override;

    private:
        const Kind kind;
    };

    // Works on a copy, since removeFromRight() cuts the rectangle it is called on. A box from 70
    // to 192 gives a zone from 162 to 187.
    juce::Rectangle<int> arrowZone() const { return juce::Rectangle(pluginBox).removeFromRight(30).withTrimmedRight(5); }
    bool isOnArrow(juce::Point<int> point) const { return !state.empty && arrowZone().contains(point); }
    void setHover(bool);
    void paintEmptyBox(juce::Graphics&) const;
    void paintPluginBox(juce::Graphics&) const;

    juce::AudioProcessorValueTreeState& apvts;
    shell::ParamUndo& undo;
    MasterState state;
    SqButton hostingButton{"Plugin hosting on/off", SqButton::Kind::Power};
    SqButton outputMixButton{"Plugin output mix", SqButton::Kind::Mixer};
    widgets::B6HSlider crossfade{"Brontal-Plugin crossfade", widgets::B6HSlider::FillStyle::plain};
    // Declared after the slider it is attached to, so it is built later and destroyed earlier;
    // hostingBinding stands in the same order to its button.
    SliderAttachment crossfadeBinding;
    std::optional<shell::ParameterButtonUndo> hostingBinding; ///< From the first time that hosting is ready.
    juce::Rectangle<int> pluginBox, crossfadeRow;
    bool hover = false;
};

} // namespace bt6::ui::mix
