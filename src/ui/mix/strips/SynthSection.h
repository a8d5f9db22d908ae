#pragma once

#include "ui/mix/strips/Knobs.h"
#include "ui/widgets/services/Accessibility.h"

namespace bt6::ui::mix {

/// A picture of the lane's synth wave, which opens the synth editor, and the two knobs that mix the synth in. The
/// picture shows only while there is a synth editor; the knobs take its room until then.
class SynthSection final : public TitledComponent {
public:
    SynthSection(StripHost&, int lane);

    void refresh();
    bool hasEditor() const { return glyph.isVisible(); }
    void resized() override;

private:
    class GlyphChip final : public juce::Button {
    public:
        GlyphChip(StripHost&, int lane);

        void refresh();
        void paintButton(juce::Graphics&, bool highlighted, bool down) override;

    private:
        StripHost& host;
        const int lane;
        int wave;
    };

    StripHost& host;
    GlyphChip glyph;
    ParameterKnob mix, morph;
};

} // namespace bt6::ui::mix
