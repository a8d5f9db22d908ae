#pragma once

#include "ui/mix/scopes/ScopeView.h"
#include "ui/mix/strips/Knobs.h"
#include "ui/mix/strips/UndoableToggle.h"
#include "ui/widgets/displays/B6Meter.h"
#include "ui/widgets/sliders/B6Fader.h"

namespace bt6::ui::mix {

/// A lane's output meter. In silence its bar rests at a low floor rather than going dark.
class MeterView final : public TickedView {
public:
    MeterView(StripHost&, int lane);

    void resized() override { meter.setBounds(getLocalBounds()); }

private:
    void vizTick(double) override;

    widgets::B6Meter meter{"B6Meter"};
};

/// The foot of a channel strip: polarity, pan, the fader with its meter, mute and solo.
class PanFaderSection final : public TitledComponent {
public:
    PanFaderSection(StripHost&, int lane);

    /// In a narrow column the phase chip stands above the pan knob instead of beside it.
    void setCompact(bool);
    void refresh() { phase.refresh(); }

    void paint(juce::Graphics&) override;
    void resized() override;

private:
    class PhaseChip final : public juce::Button {
    public:
        PhaseChip(StripHost&, int lane);

        void refresh() { setToggleState(host.phaseInverted(lane), juce::dontSendNotification); }
        void paintButton(juce::Graphics&, bool highlighted, bool down) override;

    private:
        StripHost& host;
        const int lane;
    };

    class MsButton final : public UndoableToggle {
    public:
        struct Role {
            const char *letter, *suffix, *stepName;
            ThemeColour litFill, litText;
        };

        MsButton(StripHost&, int lane, const Role&);

        void paintButton(juce::Graphics&, bool highlighted, bool down) override;

    private:
        const Role role;
    };

    juce::Rectangle<int> readoutArea() const { return {getWidth() / 2 - 40, getHeight() - 61, 70, 16}; }

    bool compact = false;
    juce::Rectangle<int> panCaptionArea;
    PhaseChip phase;
    ParameterKnob pan;
    widgets::B6Fader fader;
    MeterView meter;
    MsButton mute, solo;
    std::unique_ptr<SliderAttachment> levelAttachment;
};

} // namespace bt6::ui::mix
