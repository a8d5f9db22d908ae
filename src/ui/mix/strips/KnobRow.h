#pragma once

#include "ui/mix/strips/Knobs.h"
#include "ui/widgets/services/Accessibility.h"

namespace bt6::ui::mix {

/// The knobs of the gate, a transient shaper or the reverb, in rows of equal cells.
class KnobRow final : public TitledComponent {
public:
    /// Without `perRow` they all stand in one row.
    KnobRow(StripHost&, int lane, SectionKind, std::optional<int> perRow = {});

    /// Reads the knobs that are bound to mix slots again.
    void refresh();

    void resized() override;

private:
    std::vector<std::unique_ptr<widgets::B6Knob>> knobs;
    std::vector<SlotKnob*> slotKnobs;
    int columns = 1;
};

} // namespace bt6::ui::mix
