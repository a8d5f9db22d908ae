/*
 * Scales the whole editor from its corner: a press records the width and pointer position, and
 * each drag works out a new width from these start values. The height follows from the width, and
 * the limits come from the design scales and the screen.
 */
#include "ui/shell/frame/B6ResizeGrip.h"

#include "ui/shell/frame/FrameMetrics.h"
#include "ui/widgets/services/EditorRoot.h"

namespace bt6::ui::shell {

B6ResizeGrip::B6ResizeGrip() : TitledComponent("Resize grip", juce::AccessibilityRole::button)
{
    setMouseCursor(juce::MouseCursor::BottomRightCornerResizeCursor);
    setRepaintsOnMouseActivity(true);
}

bool B6ResizeGrip::hitTest(int x, int y)
{
    // Accepts the lower right triangle: at 18 by 18 a point hits when x + y is at least 14. The
    // width check prevents a division by zero.
    return getWidth() > 0 && y >= getHeight() - getHeight() / 4 - x * getHeight() / getWidth();
}

void B6ResizeGrip::mouseDown(const juce::MouseEvent& event)
{
    startWidth = edit::findEditorRoot(*this).getWidth();
    startX = pointerX(event);
}

void B6ResizeGrip::mouseDrag(const juce::MouseEvent& event)
{
    auto& editor = edit::findEditorRoot(*this);
    // With no editor around it, the grip is its own root and must not resize itself.
    if (&editor == this)
        return;

    const double width = std::clamp(static_cast<double>(startWidth + pointerX(event) - startX),
                                    smallestScale * designWidth, widestOnScreen(editor));
    editor.setSize(static_cast<int>(width), static_cast<int>(std::lround(width * designHeight / designWidth)));
}

// A window taller than its screen would hide the bottom bar and, with it, the grip that could make it small again.
double B6ResizeGrip::widestOnScreen(juce::Component& editor)
{
    const double widest = largestScale * designWidth;
    auto* window = editor.getTopLevelComponent();
    auto* peer = window->getPeer();
    const auto* display = peer != nullptr ? juce::Desktop::getInstance().getDisplays().getDisplayForRect(
                                                window->getScreenBounds())
                                          : nullptr;
    if (display == nullptr)
        return widest;

    const auto frame = peer->getFrameSizeIfPresent();
    // With a window of 700, an editor of 660 and a frame of 30, 70 is lost, so a 1000 high screen
    // leaves 930.
    const int around = window->getHeight() - editor.getHeight() + (frame ? frame->getTopAndBottom() : 0);
    const double tallest = display->userArea.getHeight() - around;
    // The smallest scale wins even on a screen too low for it.
    return std::clamp(std::floor(tallest * designWidth / designHeight), smallestScale * designWidth, widest);
}

void B6ResizeGrip::paint(juce::Graphics& g)
{
    getLookAndFeel().drawCornerResizer(g, getWidth(), getHeight(), isMouseOverOrDragging(), isMouseButtonDown());
}

} // namespace bt6::ui::shell
