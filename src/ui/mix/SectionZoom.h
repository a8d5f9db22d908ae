#pragma once

#include "ui/mix/strips/EffectSection.h"

namespace bt6::ui::mix {

/// One effect of one lane, enlarged on a card over the dimmed console.
class SectionZoom final : public TitledComponent {
public:
    /// `onClose` must not delete the zoom before it returns.
    SectionZoom(StripHost&, int lane, SectionKind, std::function<void()> onClose);

    void refresh() { section.refresh(); }

    void paint(juce::Graphics&) override;
    void resized() override;
    void mouseDown(const juce::MouseEvent&) override;
    bool keyPressed(const juce::KeyPress&) override;

private:
    void paintHeader(juce::Graphics&) const;

    const int lane;
    const juce::String laneName, stageName;
    const std::function<void()> onClose;
    EffectSection section;
    widgets::B6IconButton closeButton{widgets::Icon::Close, "Close"};
    juce::Rectangle<int> card, header;
};

} // namespace bt6::ui::mix
