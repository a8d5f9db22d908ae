#pragma once

#include "ui/mix/strips/EffectSection.h"
#include "ui/mix/strips/PanFaderSection.h"
#include "ui/mix/strips/StripHeader.h"
#include "ui/mix/strips/SynthSection.h"

namespace bt6::ui::mix {

/// One lane's column of the console, showing the effects of one stage.
class ChannelStrip final : public TitledComponent {
public:
    ChannelStrip(StripHost&, int lane, bool preStage);

    void setPreStage(bool);
    /// Sections side by side, for a short, wide room.
    void setCompact(bool);
    void setSelected(bool);
    /// Brings up to date what does not follow a parameter by itself.
    void refresh();

    /// The height that either stage needs.
    int contentHeight() const;

    void paint(juce::Graphics&) override;
    void resized() override;

    const int lane;

private:
    std::array<StripSection*, 3> preSections() { return {&gate, &preEq, &preShaper}; }
    std::array<StripSection*, 4> postSections() { return {&eq, &shaper, &reverb, &synthFrame}; }
    void showStage();
    void layOutPreColumn(juce::Rectangle<int>);
    void layOutPostColumn(juce::Rectangle<int>);
    void layOutPreGrid(juce::Rectangle<int>);
    void layOutPostGrid(juce::Rectangle<int>);

    bool preStage;
    bool compact = false;
    bool selected = false;
    StripHeader header;
    EffectSection gate, preEq, preShaper, eq, shaper, reverb;
    StripSection synthFrame;
    SynthSection synth;
    PanFaderSection panFader;
};

} // namespace bt6::ui::mix
