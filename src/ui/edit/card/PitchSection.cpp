/*
 * Edits pitch, speed and their lock for one of two targets: a lane's parameters, through
 * attachments, or a stacked set's own values, through the model. refresh() picks the target and
 * bindTo() rewires the controls when it changes; parameterId() reads the target, so refresh() has
 * to come first. For a stacked set the sliders are unbound, and their callbacks lead to
 * editStackPitch(), which applies the lock itself. For a lane, the lock works by moving the speed
 * slider after the pitch slider.
 */
#include "ui/edit/card/PitchSection.h"

#include "params/Catalogue.h"
#include "ui/edit/EditViewModel.h"
#include "ui/edit/panels/Dimming.h"

namespace bt6::ui::edit {
namespace {

using FillStyle = widgets::B6HSlider::FillStyle;

constexpr double octave = 12.0;
constexpr int pitchRowHeight = 14, speedRowHeight = 24;

juce::String speedPercentText(double semitones)
{
    // An octave doubles the speed: -12 gives 50, 0 gives 100, 7 gives 150 and 12 gives 200.
    return juce::String(std::lround(100.0 * std::exp2(semitones / octave)));
}

juce::String pitchText(double semitones)
{
    const juce::String number(formatOneDecimal(semitones));
    // A positive value too small to show gets no plus sign, so it reads "0.0 st".
    return (semitones > 0.0 && number != "0.0" ? "+" : "") + number + " st";
}

int triangleX()
{
    return textWidthCeil("PITCH", type::caps) + 21;
}

} // namespace

PitchSection::PitchSection(juce::Component& owner, juce::AudioProcessorValueTreeState& parameters,
                           EditViewModel& edited, shell::ParamUndo* paramUndo)
    : card(owner), apvts(parameters), model(edited), undo(paramUndo),
      pitch(card, apvts, undo,
            {"Pitch", "pitch", FillStyle::bipolar,
             "±12 semitones — the sample keeps its length. Double-click to reset; the triangle reveals SPEED"}),
      speed(card, apvts, undo,
            {"Speed", "speed", FillStyle::bipolar,
             "How fast the sample plays — 50 % to 200 % of the original speed, the pitch unchanged. Double-click to "
             "reset"})
{
    pitch.slider.setUnit("st");
    // While locked, a pitch gesture changes the speed as well, so undoing it has to restore both.
    // Asked through a function because the lock and the lane can change.
    pitch.followerIds = [this] { return isLocked() ? juce::StringArray(parameterId("speed")) : juce::StringArray(); };
    pitch.onGestureChange = [this] { followPitchWhenLocked(); };
    pitch.onUnboundChange = [this] {
        editStackPitch([this](StackPitch& own) { own.pitch = static_cast<float>(pitch.slider.getValue()); });
    };

    speed.slider.setUnit("%");
    speed.slider.setValueFormatter(speedPercentText);
    // The inverse of speedPercentText(): 200 gives 12 and 50 gives -12. The clamp also keeps zero
    // and negative entries away from the logarithm.
    speed.slider.toValue = [](double percent) { return octave * std::log2(std::clamp(percent, 50.0, 200.0) / 100.0); };
    speed.onUnboundChange = [this] {
        editStackPitch([this](StackPitch& own) { own.speed = static_cast<float>(speed.slider.getValue()); });
    };

    for (auto* control : {&pitch, &speed}) {
        // The slot is read when the drag starts, so these callbacks survive a change of target.
        control->onUnboundDragStart = [this] { model.beginStackGesture(target->slot); };
        control->onUnboundDragEnd = [this] { model.commitStackGesture(); };
    }

    lock.setTooltip(
        core::utf8("Locked: SPEED follows PITCH — both move together and the sample changes length as it changes "
                   "pitch, like tape. Unlocked: PITCH leaves the length alone and SPEED changes the length "
                   "without touching the pitch."));
    lock.onClick = [this] { onLockClicked(); };
    card.addChildComponent(lock);
    showSpeed(false);
}

juce::String PitchSection::parameterId(std::string_view suffix) const
{
    return params::laneParamId(target->lane, suffix);
}

void PitchSection::refresh(int lane, bool isLoaded)
{
    loaded = isLoaded;
    // A selected slot that yields no pitch values falls back to the lane itself.
    const Target wanted{lane, model.stackSlotPitch(model.selectedSlot()) ? model.selectedSlot() : laneItself};
    // Rebinding only on a change lets a gesture run on through refreshes of the same target.
    if (target != wanted)
        bindTo(wanted);
    showStackPitch();
    updateEnablement();
}

void PitchSection::bindTo(Target wanted)
{
    // Both gestures end while `target` still names the old lane or set, which their callbacks
    // read.
    pitch.finishGesture();
    speed.finishGesture();
    target = wanted;

    lockAttachment.reset();
    for (auto* control : {&pitch, &speed}) {
        control->bind(editsStack() ? std::nullopt : std::optional(wanted.lane));
        // With no parameter to supply a range, the slider gets its own, an octave either way.
        if (editsStack())
            control->slider.setNormalisableRange({-octave, octave});
        // Follows bind() because a SliderParameterAttachment sets a double-click value of its own.
        control->slider.setDoubleClickReturnValue(true, 0.0, juce::ModifierKeys::noModifiers);
    }

    // A stacked set has no lock parameter here; showStackPitch() sets its toggle instead.
    if (auto* parameter = editsStack() ? nullptr : apvts.getParameter(parameterId("pitchlock"))) {
        lockAttachment = std::make_unique<juce::ParameterAttachment>(*parameter, [this](float value) {
            lock.setToggleState(value >= 0.5f, juce::dontSendNotification);
            updateEnablement();
        });
        // Shows the parameter's present value now rather than at its next change.
        lockAttachment->sendInitialUpdate();
    }
}

void PitchSection::followPitchWhenLocked()
{
    // The synchronous notification makes the speed change take effect within the pitch gesture or
    // the undo step that caused it.
    if (!editsStack() && isLocked())
        speed.slider.setValue(pitch.slider.getValue(), juce::sendNotificationSync);
}

void PitchSection::onLockClicked()
{
    const bool locked = isLocked();
    // Locking also pulls the speed to the pitch, which is why the undo step names both parameters.
    // Unlocking leaves the speed where it is.
    const auto setParameters = [&] {
        if (lockAttachment != nullptr)
            lockAttachment->setValueAsCompleteGesture(locked ? 1.0f : 0.0f);
        followPitchWhenLocked();
    };
    if (editsStack())
        editStackPitch([locked](StackPitch& own) { own.pitchLock = locked; });
    else if (undo != nullptr)
        undo->record({parameterId("speed"), parameterId("pitchlock")}, lock.getTitle(), setParameters);
    else
        setParameters();
    updateEnablement();
}

void PitchSection::editStackPitch(const std::function<void(StackPitch&)>& edit)
{
    // The model is given only a slot number, so the edit is dropped when another lane has become
    // current. `own` is a copy, and stays empty if the slot yields no values.
    auto own = editsStack() && target->lane == model.currentLane() ? model.stackSlotPitch(target->slot) : std::nullopt;
    if (!own)
        return;

    edit(*own);
    own->pitchOverride = true;
    // Comes after the edit, so it covers a new pitch as well as a lock just switched on. With the
    // lock on and a pitch of 3, a speed edited to 5 is stored as 3.
    if (own->pitchLock)
        own->speed = own->pitch;
    model.setStackValue(target->slot, *own);
    showStackPitch();
}

void PitchSection::showStackPitch()
{
    if (const auto own = editsStack() ? model.stackSlotPitch(target->slot) : std::nullopt) {
        // Without notifications, or showing a value would start another edit.
        pitch.slider.setValue(own->pitch, juce::dontSendNotification);
        speed.slider.setValue(own->speed, juce::dontSendNotification);
        lock.setToggleState(own->pitchLock, juce::dontSendNotification);
    }
}

void PitchSection::showSpeed(bool shown)
{
    speedShown = shown;
    speed.setVisible(shown);
    lock.setVisible(shown);
}

void PitchSection::updateEnablement()
{
    pitch.setUsable(loaded);
    setUsable(lock, loaded, disabledOpacity);

    // A disabled slider dims itself.
    const bool speedUsable = loaded && !isLocked();
    speed.setUsable(speedUsable);
    speed.slider.setEnabled(speedUsable);
    // Has to follow setUsable(), whose dimming would otherwise add to the slider's own.
    speed.slider.setAlpha(1.0f);
    card.repaint();
}

juce::Rectangle<int> PitchSection::disclosureBounds(const CardRows& rows)
{
    // Ends 6 px past the triangle, which is 8 px wide at most, and reaches 2 px above and below
    // the row.
    return {12, rows.pitchTop - 2, triangleX() + 2, pitchRowHeight + 4};
}

void PitchSection::layOut(const CardRows& rows)
{
    const int width = card.getWidth();
    pitch.setBounds(width, rows.pitchLine, CardPainter::row(width, rows.pitchTop, pitchRowHeight));
    // Room is kept for the widest readout, so the lock does not shift as the speed changes.
    lock.setBounds(width - textWidthCeil("200 %", type::bodyStrong) - 57, rows.speedTop + 3, 33, 18);
    // Needs the lock in place first, as it starts from its x: 33 px of toggle and a gap of 10.
    speed.setBounds(width, rows.speedLine,
                    CardPainter::row(width, rows.speedTop, speedRowHeight).withLeft(lock.getX() + 43));
}

void PitchSection::paint(const CardPainter& painter, const CardRows& rows) const
{
    const auto pitchRow = painter.row(rows.pitchTop, pitchRowHeight);
    painter.label("PITCH", pitchRow);
    painter.readout(pitchText(pitch.slider.getValue()), pitchRow);

    // Points down while SPEED is shown and right while it is hidden.
    auto triangle = speedShown ? polyline({{0, 4}, {8, 4}, {4, 10}}) : polyline({{1, 3}, {1, 11}, {7, 7}});
    triangle.closeSubPath();
    painter.g.setColour(themeColour(ThemeColour::textMuted).withMultipliedAlpha(painter.alpha));
    painter.g.fillPath(triangle, juce::AffineTransform::translation(juce::Point(triangleX(), rows.pitchTop)));
    if (!speedShown)
        return;

    const auto speedRow = painter.row(rows.speedTop, speedRowHeight);
    const auto speedPainter = isLocked() ? painter.dimmed() : painter;
    speedPainter.label("SPEED", speedRow);
    // While locked the figure comes from the pitch slider, so a pitch of +12 reads "200 %"
    // whatever the speed slider holds.
    speedPainter.readout(speedPercentText((isLocked() ? pitch : speed).slider.getValue()) + " %", speedRow);
    painter.label("LOCK", speedRow.withRight(lock.getX() - 6), juce::Justification::centredRight);
}

} // namespace bt6::ui::edit
