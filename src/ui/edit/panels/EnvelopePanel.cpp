/*
 * Lets the user change the three envelope times by dragging handles in the graph or through the
 * value fields. Both ways share one gesture: beginGesture opens it and switches the envelope on,
 * each change goes out through onLiveChange, and closeGesture ends it with onGestureEnd or,
 * lacking that hook, a commit. Whether the gesture has a drag tells a handle from a field, and
 * decides whether syncFields may write to the fields.
 */
#include "ui/edit/panels/EnvelopePanel.h"

#include "ui/edit/panels/EnvelopeGraph.h"
#include "ui/widgets/theme/Paint.h"

namespace bt6::ui::edit {
namespace {

using juce::NullCheckedInvocation;
using Stage = EnvelopePanel::Stage;

// Given for all three times at once, this means no envelope.
constexpr float off = -1.0f;
// With Shift held, 50 pixels count as 10.
constexpr double fineDragShare = 0.2;

/// The other two stages keep their lengths.
void setStage(EnvelopeTimes& times, Stage stage, double ms)
{
    // An attack handle dragged left of the start gives a negative length, which is held at zero
    // here.
    times.set(stage == Stage::Attack ? std::max(ms, 0.0) : times.attackMs, stage == Stage::Hold ? ms : times.holdMs,
              stage == Stage::Release ? ms : times.releaseMs);
}

bool isAltHeldNow()
{
    return juce::ModifierKeys::getCurrentModifiers().isAltDown();
}

} // namespace

EnvelopePanel::EnvelopePanel()
    : TitledComponent("Envelope"),
      fields{{{"Attack", {0.0, EnvelopeTimes::longestAttackMs}, 50.0, "0 ms"},
              {"Hold", {0.0, EnvelopeTimes::longestHoldMs}, 500.0, "Full"},
              {"Release", {EnvelopeTimes::shortestReleaseMs, EnvelopeTimes::longestReleaseMs}, 500.0, "0 ms"}}}
{
    setTooltip(withAllLanesHint("Shape each triggered sample with Attack, Hold and Release. Drag the handles or time "
                                "values; double-click or right-click a value to type milliseconds. Double-click the "
                                "graph for the full sample."));
    for (const auto stage : {Stage::Attack, Stage::Hold, Stage::Release}) {
        // The stage's value is the index, so the fields must stand in the order of the
        // enumerators.
        auto& field = fields[static_cast<std::size_t>(stage)];
        field.onDragStart = [this] { beginFieldGesture(); };
        field.onValueChange = [this, stage] { fieldValueChanged(stage); };
        field.onDragEnd = [this] { endFieldGesture(); };
        addChildComponent(field);
    }
    syncFields();
}

void EnvelopePanel::syncFields()
{
    showsBadge = isUsable();
    repaint();
    // While a field is being edited it holds the newest value itself, so nothing is written back
    // to it. A handle drag does update the fields.
    if (gesture && !gesture->drag)
        return;

    auto shown = times;
    // Works on a copy: with the envelope off, the fields show the default times while the real
    // ones stay off.
    shown.enableDefault();
    const std::array values{shown.attackMs, shown.holdMs, shown.releaseMs};
    for (std::size_t i = 0; i < fields.size(); ++i) {
        fields[i].setVisible(!times.peaks.empty() && !EnvelopeGraph::isCompact(getHeight()));
        fields[i].show(values[i], !times.enabled);
    }
}

void EnvelopePanel::resized()
{
    constexpr int gap = 6;
    // The fields are about to be hidden, so an edit in one of them is ended. A handle drag can go
    // on, as the graph remains.
    if (EnvelopeGraph::isCompact(getHeight()) && handleDrag() == nullptr)
        finishGesture();

    auto row = getLocalBounds()
                   .reduced(EnvelopeGraph::sideMargin, 0)
                   .removeFromBottom(EnvelopeGraph::fieldsHeight)
                   .withTrimmedBottom(gap);
    const int width = std::max(row.getWidth() - 2 * gap, 0) / 3;
    for (auto& field : fields) {
        // The last field takes what the division left over: a row of 320 gives 102, 102 and 104.
        field.setBounds(row.removeFromLeft(&field == &fields.back() ? row.getWidth() : width));
        row.removeFromLeft(gap);
    }
    syncFields();
}

void EnvelopePanel::paint(juce::Graphics& g)
{
    const ScopedDisabledLayer layer(g, *this);
    if (!noBackground)
        fillAndStrokeThemed(g, getLocalBounds().toFloat(), Theme::cornerRadius, ThemeColour::backgroundAlt,
                            ThemeColour::divider);

    const auto* drag = handleDrag();
    // During a drag the span stays as it was at the press. Otherwise the scale would shift under
    // the pointer as the times change.
    EnvelopeGraph(getLocalBounds(), times, drag != nullptr ? drag->spanSeconds : envelopeDisplaySeconds(times))
        .paint(g, drag != nullptr ? std::optional(drag->stage) : std::nullopt);

    // This panel wears the badge in its bottom corner.
    g.setOrigin(0, getHeight() - 12);
    allLanesKey.paintBadge(g);
}

void EnvelopePanel::mouseMove(const juce::MouseEvent& event)
{
    allLanesKey.mouseOver(event);
    const bool overHandle =
        !times.peaks.empty() &&
        EnvelopeGraph(getLocalBounds(), times, envelopeDisplaySeconds(times)).handleAt(event.position);
    setMouseCursor(overHandle ? juce::MouseCursor::LeftRightResizeCursor : juce::MouseCursor::NormalCursor);
}

void EnvelopePanel::mouseEnter(const juce::MouseEvent& event)
{
    allLanesKey.mouseOver(event);
}

void EnvelopePanel::mouseExit(const juce::MouseEvent& event)
{
    allLanesKey.mouseLeft(event);
}

void EnvelopePanel::modifierKeysChanged(const juce::ModifierKeys& modifiers)
{
    allLanesKey.modifiersChanged(modifiers);
    Component::modifierKeysChanged(modifiers);
}

void EnvelopePanel::enablementChanged()
{
    showsBadge = isUsable();
    // A disabled panel must not keep a gesture open, so the owner hears its end now.
    if (!isEnabled())
        finishGesture();
}

void EnvelopePanel::mouseDown(const juce::MouseEvent& event)
{
    allLanesKey.mouseOver(event);
    const auto stage = EnvelopeGraph(getLocalBounds(), times, envelopeDisplaySeconds(times)).handleAt(event.position);
    if (!isUsable() || !stage)
        return;

    // The handle was looked up before this call, because switching the envelope on can move the
    // handles. The span and the start time below are read after it, from the times the drag will
    // really change.
    beginGesture();
    gesture->drag =
        HandleDrag{*stage, envelopeDisplaySeconds(times), EnvelopeGraph::endOfStageMs(times, *stage), event.position.x};
}

void EnvelopePanel::mouseDrag(const juce::MouseEvent& event)
{
    allLanesKey.mouseOver(event);
    const auto* drag = handleDrag();
    // A press without sideways movement changes nothing. Once something has changed, going back to
    // the starting point counts as well.
    if (drag == nullptr || (!gesture->changed && juce::exactlyEqual(event.position.x, drag->startX)))
        return;

    const double msPerPixel = EnvelopeGraph(getLocalBounds(), times, drag->spanSeconds).msPerPixel();
    // Measured from the press, so the handle does not jump to the pointer. At 5 ms per pixel, 30
    // pixels move an end of 420 ms to 570, or to 450 with Shift.
    const double endMs = drag->startMs + (event.position.x - drag->startX) * msPerPixel *
                                             (event.mods.isShiftDown() ? fineDragShare : 1.0);
    const double stageStartMs = drag->stage == Stage::Attack ? 0.0
                                : drag->stage == Stage::Hold ? times.attackMs
                                                             : times.attackMs + times.holdMs;
    // The end becomes a length by taking off the earlier stages: with attack 20 and hold 300, a
    // release that ends at 570 lasts 250 ms.
    setStage(times, drag->stage, endMs - stageStartMs);
    gesture->changed = true;
    syncFields();
    send(onLiveChange, allLanesKey.isHeld());
}

void EnvelopePanel::mouseUp(const juce::MouseEvent& event)
{
    // Alt may have changed since the last move.
    allLanesKey.mouseOver(event);
    if (handleDrag() == nullptr)
        return;
    if (gesture->changed)
        send(onLiveChange, allLanesKey.isHeld());
    closeGesture(allLanesKey.isHeld());
}

void EnvelopePanel::mouseDoubleClick(const juce::MouseEvent& event)
{
    allLanesKey.mouseOver(event);
    if (!isUsable())
        return;

    // Dropped without closeGesture, so neither its end nor its own commit goes out. It also has to
    // be gone before syncFields, which would otherwise skip the fields during a field edit.
    gesture.reset();
    NullCheckedInvocation::invoke(onGestureCancel);
    times.set(off, off, off);
    syncFields();
    NullCheckedInvocation::invoke(onCommit, off, off, off, allLanesKey.isHeld());
}

void EnvelopePanel::beginFieldGesture()
{
    // A gesture that is already open is kept, so its wasOff and changed stay valid.
    if (!gesture && isUsable() && !EnvelopeGraph::isCompact(getHeight()))
        beginGesture();
}

void EnvelopePanel::fieldValueChanged(Stage stage)
{
    // Read first, because opening a gesture calls syncFields, which puts the stored times into the
    // fields.
    const double ms = fields[static_cast<std::size_t>(stage)].getValue();
    // A value that arrives without a drag, such as a typed one, gets a gesture of its own that
    // closes at the end of this method.
    const bool standsAlone = !gesture;
    beginFieldGesture();
    if (!gesture)
        return;

    setStage(times, stage, ms);
    gesture->changed = true;
    repaint();
    send(onLiveChange, isAltHeldNow());
    if (standsAlone)
        closeGesture(isAltHeldNow());
}

void EnvelopePanel::endFieldGesture()
{
    // A handle drag is ended by mouseUp, not by a field.
    if (!gesture || gesture->drag)
        return;
    if (gesture->changed)
        send(onLiveChange, isAltHeldNow());
    closeGesture(isAltHeldNow());
}

void EnvelopePanel::finishGesture()
{
    for (auto& field : fields)
        field.cancelInteraction();
    // Does nothing if cancelling a field has already closed the gesture.
    closeGesture(allLanesKey.isHeld());
}

void EnvelopePanel::beginGesture()
{
    NullCheckedInvocation::invoke(onGestureBegin);
    // Has to be read before enableDefault switches the envelope on.
    const bool wasOff = !times.enabled;
    times.enableDefault();
    syncFields();
    // Set after syncFields, so the fields can still take over the default times before a field
    // gesture locks them.
    gesture = Gesture{std::nullopt, wasOff};
}

void EnvelopePanel::closeGesture(bool allLanes)
{
    // Cleared before any hook runs, so a hook that calls back finds no open gesture, and the last
    // syncFields can write to the fields.
    const auto closed = std::exchange(gesture, std::nullopt);
    if (!closed)
        return;

    // A mere click on a handle leaves an envelope that was off still off.
    if (closed->wasOff && !closed->changed)
        times.set(off, off, off);
    if (onGestureEnd)
        onGestureEnd();
    else if (closed->changed)
        send(onCommit, allLanes);
    syncFields();
}

void EnvelopePanel::send(const TimesHook& hook, bool allLanes) const
{
    NullCheckedInvocation::invoke(hook, static_cast<float>(times.attackMs), static_cast<float>(times.holdMs),
                                  static_cast<float>(times.releaseMs), allLanes);
}

} // namespace bt6::ui::edit
