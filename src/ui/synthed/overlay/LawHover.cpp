/*
 * Hands the knob's law number to the velocity plot on enter and 0 on exit, repainting only on a
 * change.
 */
#include "ui/synthed/overlay/LawHover.h"

namespace bt6::ui::synthed {

void LawHover::mouseEnter(const juce::MouseEvent&)
{
    if (target.hoveredLaw != law) {
        target.hoveredLaw = law;
        target.repaint();
    }
}

void LawHover::mouseExit(const juce::MouseEvent&)
{
    if (target.hoveredLaw != 0) {
        target.hoveredLaw = 0;
        target.repaint();
    }
}

} // namespace bt6::ui::synthed
