/*
 * Turns a press, drag and release on a boundary line into three callbacks that carry the
 * boundary's index. Only the drag needs a second hook, which maps the pointer to a velocity. The
 * component never moves itself or stores a velocity.
 */
#include "ui/qubedit/bands/BoundaryEditor.h"

#include "ui/widgets/services/Accessibility.h"
#include "ui/widgets/theme/Theme.h"

namespace bt6::ui::qubedit {

BoundaryEditor::BoundaryEditor(std::int32_t index) : boundaryIndex(index)
{
    setNameAndTitle(*this, "Dynamics boundary");
    setMouseCursor(juce::MouseCursor::LeftRightResizeCursor);
}

BoundaryEditor::~BoundaryEditor() = default;

void BoundaryEditor::mouseDown(const juce::MouseEvent&)
{
    if (onBeginDrag)
        onBeginDrag(boundaryIndex);
}

void BoundaryEditor::mouseDrag(const juce::MouseEvent& event)
{
    if (!positionToVelocity || !onDragTo)
        return;
    // The mapping expects an x of the parent, not of this narrow handle. Without a parent the same
    // value comes from adding the handle's own left edge: 5 inside a handle at 100 gives 105.
    const float x = getParentComponent() != nullptr ? event.getEventRelativeTo(getParentComponent()).position.x
                                                    : event.position.x + static_cast<float>(getX());
    onDragTo(boundaryIndex, positionToVelocity(x));
}

void BoundaryEditor::mouseUp(const juce::MouseEvent&)
{
    if (onEndDrag)
        onEndDrag(boundaryIndex);
}

void BoundaryEditor::paint(juce::Graphics& g)
{
    g.setColour(themeColour(ThemeColour::outline));
    g.fillRect(static_cast<float>(getWidth()) / 2.0f - 1.0f, 0.0f, 2.0f, static_cast<float>(getHeight()));
}

std::unique_ptr<juce::AccessibilityHandler> BoundaryEditor::createAccessibilityHandler()
{
    return accessibilityFor(*this, juce::AccessibilityRole::slider);
}

} // namespace bt6::ui::qubedit
