#pragma once

#include "ui/mix/eq/EqStage.h"
#include "ui/mix/strips/Knobs.h"
#include "ui/widgets/services/Accessibility.h"

namespace bt6::ui::mix {

/// The selected band's type and its three knobs. It lives as long as its stage.
class EqBandPanel final : public TitledComponent {
public:
    explicit EqBandPanel(EqStage&);

    void paint(juce::Graphics&) override;
    void resized() override;

private:
    class TypeChip final : public juce::Button {
    public:
        explicit TypeChip(EqStage&);

        static int preferredWidth();
        void paintButton(juce::Graphics&, bool highlighted, bool down) override;

    private:
        dsp::EqBandType shownType() const;
        void showMenu();

        EqStage& stage;
    };

    void refresh();

    EqStage& stage;
    TypeChip typeChip{stage};
    SlotKnob freq, gain, q;
    juce::Rectangle<int> captionArea;
};

} // namespace bt6::ui::mix
