/*
 * Widens the area in which a slider reacts to the mouse by placing a surface around it in the same
 * parent. sync keeps the surface's parent, bounds and visibility in step with the slider. The
 * surface's hitTest accepts just the margin outside the slider, and only where no sibling has a
 * better claim. The mouse handlers then pass what lands there on to the slider.
 */
#include "ui/widgets/sliders/SliderTouchTarget.h"

namespace bt6::ui::widgets {

SliderTouchTarget::SliderTouchTarget(juce::Component& slider) : surface(slider)
{
    slider.addComponentListener(this);
    sync();
}

SliderTouchTarget::~SliderTouchTarget()
{
    surface.slider.removeComponentListener(this);
}

// Can be repeated at any time. A slider without a parent leaves the surface detached, and a new
// parent takes the surface over from the old one.
void SliderTouchTarget::sync()
{
    constexpr int reach = 5;
    auto* wantedParent = surface.slider.getParentComponent();
    auto* currentParent = surface.getParentComponent();
    if (wantedParent != nullptr && wantedParent != currentParent)
        wantedParent->addChildComponent(surface);
    else if (wantedParent == nullptr && currentParent != nullptr)
        currentParent->removeChildComponent(&surface);

    // Both share one parent, so the slider's bounds can be used directly: a 20 by 100 slider gets
    // a 30 by 110 surface.
    surface.setBounds(surface.slider.getBounds().expanded(reach));
    surface.setVisible(surface.slider.isVisible());
}

SliderTouchTarget::Surface::Surface(juce::Component& served) : slider(served)
{
    setAccessible(false);
}

// Zero inside the slider; a point 3 px to the right and 4 px below a corner gives 25. Squares are
// enough for comparing and stay whole numbers.
int SliderTouchTarget::Surface::squaredDistanceTo(juce::Point<int> inParent) const
{
    return inParent.getDistanceSquaredFrom(slider.getBounds().getConstrainedPoint(inParent));
}

// Between two surfaces the nearer slider wins, and a tie goes to the earlier sibling, so two
// active neighbours never both yield. Any other visible sibling wins wherever its own hitTest
// accepts the point, even if it lies behind.
bool SliderTouchTarget::Surface::yieldsTo(juce::Component& sibling, bool siblingIsEarlier,
                                          juce::Point<int> inParent) const
{
    if (!sibling.isVisible() || !sibling.getBounds().contains(inParent))
        return false;

    if (const auto* rival = dynamic_cast<const Surface*>(&sibling)) {
        const int theirs = rival->squaredDistanceTo(inParent), ours = squaredDistanceTo(inParent);
        return rival->isActive() && (theirs < ours || (theirs == ours && siblingIsEarlier));
    }
    const auto inSibling = inParent - sibling.getPosition();
    return sibling.hitTest(inSibling.x, inSibling.y);
}

bool SliderTouchTarget::Surface::hitTest(int x, int y)
{
    const auto inParent = getPosition().translated(x, y);
    bool takesClicks = false, childrenTakeClicks = false;
    slider.getInterceptsMouseClicks(takesClicks, childrenTakeClicks);
    // The slider's own area is refused so that clicks there reach the slider directly.
    if (getParentComponent() == nullptr || !isActive() || !takesClicks || slider.getBounds().contains(inParent))
        return false;

    bool isEarlier = true;
    // Children are visited in order, so `isEarlier` stays true until this surface is met; that
    // settles the ties in yieldsTo.
    for (auto* sibling : getParentComponent()->getChildren()) {
        if (sibling == this)
            isEarlier = false;
        else if (yieldsTo(*sibling, isEarlier, inParent))
            return false;
    }
    return true;
}

void SliderTouchTarget::Surface::mouseMove(const juce::MouseEvent& event)
{
    slider.mouseMove(onSlider(event));
    // Read after forwarding, because the slider's handler may change its cursor.
    setMouseCursor(slider.getMouseCursor());
}

void SliderTouchTarget::Surface::mouseEnter(const juce::MouseEvent& event)
{
    slider.mouseEnter(onSlider(event));
    setMouseCursor(slider.getMouseCursor());
}

void SliderTouchTarget::Surface::mouseWheelMove(const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    slider.mouseWheelMove(onSlider(event), wheel);
}

} // namespace bt6::ui::widgets
