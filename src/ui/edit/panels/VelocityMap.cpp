/*
 * Turns mouse movement into edits of a local velocity curve and reports them through callbacks. A
 * press on a handle or the curve area opens a gesture that keeps the start values; each drag works
 * from those, changes `velocityCurve` and reports live. Release, disabling or the visibility
 * watcher ends the gesture. If `onGestureEnd` is set, the owner gets that call alone; otherwise a
 * changed value goes to a commit hook. A `VelocityPlot` is built for each geometry question, so it
 * follows the current size.
 */
#include "ui/edit/panels/VelocityMap.h"

#include "ui/edit/panels/VelocityPlot.h"
#include "ui/widgets/theme/Paint.h"

namespace bt6::ui::edit {
namespace {

using juce::NullCheckedInvocation;

/// Each pixel down multiplies the curve by e to this power.
constexpr double bendPerPixel = 0.02;

/// A handle stops short of its partner; it never pushes it.
void moveHandle(VelocityCurve& curve, VelocityMap::Handle handle, int velocity)
{
    auto [low, high] = pairOf(curve, handle);
    // The partner's limit is applied first and the end of the scale last, so the high handle never
    // passes `topVelocity` and the low one never falls below 0.
    if (isHighEnd(handle))
        high = std::min(std::max(velocity, low + VelocityCurve::narrowestRange), VelocityCurve::topVelocity);
    else
        low = std::max(std::min(velocity, high - VelocityCurve::narrowestRange), 0);

    if (limitsRange(handle))
        curve.setClip(low, high);
    else
        curve.setWindow(low, high);
}

juce::String tooltipFor(const VelocityCurve& curve, std::optional<VelocityMap::Handle> handle)
{
    if (!handle)
        return "Bands show the QUB's dynamic groups in the selected articulation. The curve shows the selected "
               "velocity "
               "response and Dynamic Tracking; each sample trigger flashes a white dot inside the selected sample "
               "group's visible band. Drag the graph to bend the curve. Top handles restrict sample selection and "
               "darken excluded dynamics without moving the bands; bottom Dynamic Spread handles move the group "
               "dividers together. Double-click to reset the curve and both ranges.";

    const juce::String value(valueOf(curve, *handle));
    if (limitsRange(*handle))
        return "Sample range: " + value + ". Limit the softest or loudest sample dynamics that can play.";
    return "Dynamic Spread: " + value + ". Move the lower handles inward to bring the dynamic-group dividers together.";
}

} // namespace

VelocityMap::VelocityMap() : TitledComponent("Velocity", juce::AccessibilityRole::slider)
{
    describe(std::nullopt);
}

void VelocityMap::describe(std::optional<Handle> handle)
{
    setTooltip(withAllLanesHint(tooltipFor(velocityCurve, handle)));
}

void VelocityMap::setHitVelocities(std::span<const float> velocities)
{
    velocityCurve.hitVelocities = binLevels(velocities);
    repaint();
}

void VelocityMap::clearFlash()
{
    flash = {};
    flashVelocity = 0.0f;
    repaint();
}

float VelocityMap::flashMargin() const
{
    constexpr float flashRadius = 7.5f;
    // For a plot 300 px wide this is 7.5 / 300 = 0.025. The plot is at least 1 px wide, so the
    // division holds for an empty component too.
    return flashRadius / VelocityPlot(*this).plot.getWidth();
}

void VelocityMap::paint(juce::Graphics& g)
{
    const ScopedDisabledLayer layer(g, *this);
    if (!noBackground)
        fillAndStrokeThemed(g, getLocalBounds().toFloat(), Theme::cornerRadius, ThemeColour::backgroundAlt,
                            ThemeColour::divider);
    VelocityPlot(*this).paint(g, gesture ? gesture->handle : std::nullopt);
    allLanesKey.paintBadge(g);
}

void VelocityMap::mouseMove(const juce::MouseEvent& event)
{
    allLanesKey.mouseOver(event);
    const VelocityPlot plot(*this);
    const auto handle = plot.handleAt(event.position);
    setMouseCursor(handle                                    ? juce::MouseCursor::LeftRightResizeCursor
                   : plot.curveArea.contains(event.position) ? juce::MouseCursor::UpDownResizeCursor
                                                             : juce::MouseCursor::NormalCursor);
    describe(handle);
}

void VelocityMap::mouseEnter(const juce::MouseEvent& event)
{
    allLanesKey.mouseOver(event);
}

void VelocityMap::mouseExit(const juce::MouseEvent& event)
{
    allLanesKey.mouseLeft(event);
    describe(std::nullopt);
}

void VelocityMap::modifierKeysChanged(const juce::ModifierKeys& modifiers)
{
    allLanesKey.modifiersChanged(modifiers);
    Component::modifierKeysChanged(modifiers);
}

void VelocityMap::enablementChanged()
{
    usable = isEnabled();
    if (!usable)
        endGesture();
}

void VelocityMap::mouseDown(const juce::MouseEvent& event)
{
    allLanesKey.mouseOver(event);
    const VelocityPlot plot(*this);
    const auto handle = plot.handleAt(event.position);
    // A press elsewhere opens no gesture, and the drag and release that follow then change
    // nothing.
    if (!isEnabled() || !(handle || plot.curveArea.contains(event.position)))
        return;

    if (handle)
        clearFlash();
    // The start value is used for handles only; for a curve drag the 0 has no meaning.
    gesture =
        Gesture{handle, event.position, handle ? valueOf(velocityCurve, *handle) : 0, velocityCurve.levelExponent};
    // The gesture is already set, so `isGestureRunning` is true inside the callback.
    NullCheckedInvocation::invoke(onGestureBegin);
}

void VelocityMap::mouseDrag(const juce::MouseEvent& event)
{
    allLanesKey.mouseOver(event);
    if (!gesture)
        return;

    const auto travel = (event.position - gesture->start).toDouble();
    if (gesture->handle) {
        // A travel across a quarter of the plot's width moves the handle by a quarter of
        // `topVelocity`.
        const double steps = travel.x * VelocityCurve::topVelocity / VelocityPlot(*this).plot.getWidth();
        moveHandle(velocityCurve, *gesture->handle, juce::roundToInt(gesture->startValue + steps));
    } else {
        // Moving 50 px down multiplies the start curve by e, about 2.72, and 50 px up by about
        // 0.37. Since travel is measured from the press, returning there gives the start curve
        // again. The clamp bounds the factor beyond 1000 px of travel.
        velocityCurve.setCurve(clampCurve(gesture->startCurve) *
                               std::exp(std::clamp(bendPerPixel * travel.y, -20.0, 20.0)));
    }
    gesture->moved = true;
    reportLive();
    repaint();
}

void VelocityMap::mouseUp(const juce::MouseEvent& event)
{
    // Alt may have changed since the last move.
    allLanesKey.mouseOver(event);
    // Must come before `endGesture`, because `reportLive` reads the gesture. A press without a
    // move reports nothing.
    if (gesture && gesture->moved)
        reportLive();
    endGesture();
}

void VelocityMap::mouseDoubleClick(const juce::MouseEvent& event)
{
    allLanesKey.mouseOver(event);
    if (!isEnabled())
        return;

    // Dropped, not ended, so no commit goes out. The owner gets the cancel, even if no gesture was
    // running, and then the reset.
    gesture.reset();
    NullCheckedInvocation::invoke(onGestureCancel);
    velocityCurve.setCurve(1.0);
    velocityCurve.setClip(0, VelocityCurve::topVelocity);
    velocityCurve.setWindow(0, VelocityCurve::topVelocity);
    NullCheckedInvocation::invoke(onReset, allLanesKey.isHeld());
    repaint();
}

void VelocityMap::endGesture()
{
    // Cleared before any callback runs, so a nested call finds no gesture and returns, and
    // `isGestureRunning` is already false there.
    const auto ended = std::exchange(gesture, std::nullopt);
    if (!ended)
        return;

    // A handle dragged away and back to its start value counts as unchanged. This matters for the
    // commit hooks only: `onGestureEnd` is called even after a mere press.
    const bool changed = ended->handle ? valueOf(velocityCurve, *ended->handle) != ended->startValue
                                       : !juce::exactlyEqual(velocityCurve.levelExponent, ended->startCurve);
    if (onGestureEnd)
        onGestureEnd();
    else if (changed)
        report(*ended, onCurveCommit, onFirstPairCommit, onSecondPairCommit);
    repaint();
}

// Serves live and commit reports alike. The gesture only tells which hook to call; the value sent
// is the current one in `velocityCurve`.
void VelocityMap::report(const Gesture& reported, const CurveHook& curve, const PairHook& range, const PairHook& spread)
{
    if (const auto handle = reported.handle)
        NullCheckedInvocation::invoke(limitsRange(*handle) ? range : spread, isHighEnd(*handle),
                                      valueOf(velocityCurve, *handle), allLanesKey.isHeld());
    else
        NullCheckedInvocation::invoke(curve, double{velocityCurve.levelExponent}, allLanesKey.isHeld());
}

} // namespace bt6::ui::edit
