#pragma once

#include "ui/midiview/roll/RollHost.h"
#include "ui/midiview/roll/RollState.h"

#include <juce_graphics/juce_graphics.h>

#include <map>

namespace bt6::ui::midiview {

/// Paints the piano roll over its card: the toolbar's readout, the ruler, the key column, the grid with its notes,
/// the velocity lane and the scrollbar. It reads the roll and changes nothing of it but its own cache of stem heads.
/// Message thread.
class RollPainter {
public:
    RollPainter(const RollHost& roll, const RollState& state);

    void paint(juce::Graphics&) const;

    /// The readout of the toolbar, for the selection or the hovered position.
    juce::String statusText() const;

    /// The round head of a velocity stem, 6 pixels wide.
    const juce::Image& stemHead(juce::Colour) const;

private:
    struct Pass;

    const RollHost& roll;
    const RollState& state;
    mutable std::map<juce::uint32, juce::Image> stemHeads;
};

} // namespace bt6::ui::midiview
