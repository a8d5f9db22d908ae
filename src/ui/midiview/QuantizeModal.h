#pragma once

#include "ui/midiview/logic/GridDivision.h"
#include "ui/widgets/buttons/B6Button.h"
#include "ui/widgets/choices/B6DropChip.h"

#include <functional>
#include <optional>

namespace bt6::ui::midiview {

/// The small dialog in which the user picks the note value to quantize to. It answers once: the division, or nothing
/// when cancelled; it quantizes nothing itself. Message thread.
class QuantizeModal : public juce::Component {
public:
    explicit QuantizeModal(logic::QuantizeDiv preset);

    /// Called at most once.
    std::function<void(std::optional<logic::QuantizeDiv>)> onResult;

    /// Answers the chosen division; by the Quantize button and Return.
    void commit();

    void paint(juce::Graphics&) override;
    bool keyPressed(const juce::KeyPress&) override;
    void resized() override;

private:
    void cancel();

    widgets::B6DropChip resolution{"Quantize resolution"};
    widgets::B6Button quantize{"Quantize", widgets::B6Button::Variant::Primary};
    widgets::B6Button cancelButton{"Cancel", widgets::B6Button::Variant::Outlined};
    bool done = false;
};

} // namespace bt6::ui::midiview
