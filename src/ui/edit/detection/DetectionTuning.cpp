/*
 * Turns moves of the threshold, detail and retrigger controls into engine fields of the current
 * lane in Kit mode, and into the track's detection profile in the other modes. Drag steps go
 * through the preview methods, and `setDetection`, `setRetriggerWindow` or `endDetectionPreview`
 * closes the drag. The value from before a drag lives in `savedProfile` or in the model's engine
 * gesture. `savedProfile` and the frozen backend belong together: code that fills or empties the
 * one must switch the other. Finished profile changes become undo steps that `runs` carries out.
 */
#include "ui/edit/detection/DetectionTuning.h"

#include "dsp/detect/TrackerRecords.h"
#include "dsp/math/Decibels.h"
#include "dsp/math/UnitRange.h"
#include "ui/edit/EditViewModel.h"
#include "ui/edit/settings/SettingCmd.h"

namespace bt6::ui::edit {
namespace {

using enum DetectionControl;

EngineField kitFieldOf(DetectionControl control) noexcept
{
    return control == Threshold ? EngineField::KitThreshold : EngineField::KitDetail;
}

// A threshold level over 1 would give decibels above zero, so the result is capped at 0 dB.
float toKitValue(DetectionControl control, float level) noexcept
{
    return control == Threshold ? std::min(dsp::gainToDb(level, dsp::silenceDb), 0.0f)
                                : (1.0f - std::clamp(level, 0.0f, 1.0f)) * 100.0f;
}

float fromKitValue(DetectionControl control, float value) noexcept
{
    return control == Threshold ? dsp::dbToGainClamped(value) : dsp::percentToUnit(value);
}

// Sanitizing here means that callers compare and store the value as the profile accepts it, which
// may differ from the one asked for.
DetectionProfile withValue(DetectionProfile profile, float DetectionProfile::*field, float value) noexcept
{
    profile.*field = value;
    profile.sanitize();
    return profile;
}

} // namespace

bool DetectionTuning::thresholdLocked() const
{
    return (lockMask() & lockBit()) != 0;
}

void DetectionTuning::setThresholdLocked(bool locked)
{
    if (locked == thresholdLocked())
        return;
    // The early return has made sure that the bit differs from `locked`, so flipping it gives the
    // wanted state and leaves the locks of other modes and lanes as they were.
    ownLockMask = lockMask() ^ lockBit();
    if (lockMaskChangedHook)
        lockMaskChangedHook(ownLockMask);
    model.notifyChanged();
}

float DetectionTuning::detectionValue(DetectionControl control) const
{
    if (model.mode() == ViewMode::Kit)
        return fromKitValue(control, model.engineValue(kitFieldOf(control), model.currentLane()));
    // Held until the value has been copied out of the map.
    const auto reading = model.backend().lockReads();
    return model.backend().detectionMap().profile().*fieldOf(control);
}

float DetectionTuning::thresholdInEffect() const
{
    if (model.mode() == ViewMode::Kit)
        return detectionValue(Threshold);
    const auto reading = model.backend().lockReads();
    const auto& map = model.backend().detectionMap();
    return dsp::floorOf(map.profile().*fieldOf(Threshold), map.loudestStrength(model.currentLane()));
}

void DetectionTuning::previewDetection(DetectionControl control, float value, double nowMs)
{
    if (isBarred(control))
        return;
    if (model.mode() != ViewMode::Kit)
        return previewProfile(fieldOf(control), value, nowMs);

    // Only the first step of a drag opens the gesture, so its start value stays the one from
    // before the drag.
    if (!model.engineGestureStart(kitFieldOf(control)))
        model.beginEngineGesture(kitFieldOf(control));
    model.setEngineValue(kitFieldOf(control), toKitValue(control, value));
}

void DetectionTuning::previewRetrigger(float ms, double nowMs)
{
    if (model.mode() == ViewMode::Drum)
        previewProfile(&DetectionProfile::minGapMs, ms, nowMs);
}

void DetectionTuning::refreshDetectionPreview(double nowMs)
{
    const auto reading = model.backend().lockReads();
    // The map already holds the profile wanted last, so that is asked for again. A copy goes in,
    // so `wanted` does not refer into the map while the preview runs.
    if (savedProfile)
        runs.preview(*savedProfile, DetectionProfile(model.backend().detectionMap().profile()), nowMs);
}

// Commits the saved profile onto itself to return to it without an undo step. `savedProfile` is
// emptied first, so a second call does nothing. Engine gestures are not touched here.
void DetectionTuning::endDetectionPreview()
{
    if (const auto saved = std::exchange(savedProfile, std::nullopt)) {
        runs.commit(*saved, *saved);
        model.backend().setFrozen(false);
    }
}

void DetectionTuning::setDetection(DetectionControl control, float value, std::optional<float> continuesFrom)
{
    // The input mode may have changed in the middle of the drag.
    const bool kit = model.mode() == ViewMode::Kit;
    // A profile preview left over from another mode cannot be finished in Kit mode, so it is given
    // up before the engine field is set.
    if (kit || isBarred(control))
        endDetectionPreview();
    // Likewise an engine gesture begun in Kit mode must not outlive the change to another mode.
    if (!kit)
        model.cancelEngineGesture(kitFieldOf(control));
    // Asked again because the calls above can change the answer: a locked threshold is let through
    // only while its drag is open, and that drag may just have been given up.
    if (isBarred(control))
        return model.notifyChanged();

    const auto serialBefore = model.performSerial();
    // Joins only if the control, the mode and lane, the start value and the serial all match. Say
    // a set from 0.3 to 0.4 moved the serial from 7 to 8: a next set with `continuesFrom` 0.3
    // joins while the serial is still 8, but not once another step has raised it.
    const bool continuing = continuesFrom && lastChange == Change{control, lockBit(), *continuesFrom, serialBefore};
    const float valueBefore = continuing ? *continuesFrom : valueBeforeDrag(control);
    if (kit) {
        const bool dragged = model.engineGestureStart(kitFieldOf(control)).has_value();
        model.setEngineValue(kitFieldOf(control), toKitValue(control, value), !continuing);
        if (dragged)
            model.commitEngineSetting(!continuing);
    } else {
        setProfile(fieldOf(control), value, control == Threshold ? "Detection threshold" : "Detection detail", !continuing);
    }
    // An unmoved serial means that no step was performed, so there is nothing new to continue.
    // When joining, `valueBefore` stays the value from before the first of the joined changes.
    if (model.performSerial() != serialBefore)
        lastChange = Change{control, lockBit(), valueBefore, model.performSerial()};
}

void DetectionTuning::setRetriggerWindow(float ms)
{
    if (model.mode() == ViewMode::Drum)
        return setProfile(&DetectionProfile::minGapMs, ms, "Retrigger window", true);
    // The mode may have left Drum during a drag, and its preview would otherwise stay open and the
    // backend frozen.
    endDetectionPreview();
    model.flushChanges();
}

bool DetectionTuning::redetect()
{
    // Cleared first, so every path that does not reach `run` reports false.
    handedToAnalysis = false;
    auto& backend = model.backend();
    const auto reading = backend.lockReads();
    if (model.captureView() || model.mode() == ViewMode::Live)
        return false;

    // The two cases that start afresh bypass the undo history, and their result tells the caller
    // whether its steps still hold.
    if (backend.lacksTrackSource())
        return startAfresh(backend.redetectWithoutTrack());
    if (model.mode() == ViewMode::Kit && backend.isHostTrackMode())
        return startAfresh(backend.redetectHostTrack());

    // There is no way back to the hits from before, so undoing it detects again.
    const auto run = [this, lane = model.currentLane(), range = map::Range{0, model.timelineSamples()},
                      settings = runs.settingsFor(backend.detectionMap().profile())] {
        // The lane is detected here only when the analysis does not take the request. The flag is
        // written on each run, so it is right after an undo or redo too. Lane, range and settings
        // were captured by value: a later undo works on the lane that was current at the time,
        // whichever is selected by then.
        handedToAnalysis = model.backend().requestAnalysis();
        if (!handedToAnalysis)
            model.backend().redetectLane(lane, range, settings);
        model.flushChanges();
    };
    cmds::SettingCmd::perform(model, {.name = "Re-detect", .writeAfter = run, .writeBefore = run, .bindsToMode = false});
    return false;
}

bool DetectionTuning::startAfresh(bool analysisDropped)
{
    if (analysisDropped)
        model.startTimelineAfresh();
    return analysisDropped;
}

std::uint8_t DetectionTuning::lockBit() const
{
    // Drum gives 1, Live 2 and Kit lane 3 gives 1 << 5 = 32. Lane 5 takes the last of the eight
    // bits; a lane 6 would be cut to 0.
    const int bit = model.mode() == ViewMode::Drum ? 0 : model.mode() == ViewMode::Live ? 1 : 2 + model.currentLane();
    return static_cast<std::uint8_t>(1u << bit);
}

/// A drag that is under way may finish although its line has been locked.
bool DetectionTuning::isBarred(DetectionControl control) const
{
    // Detail has no lock, but Live mode has no detail of its own.
    if (control == Detail)
        return model.mode() == ViewMode::Live;
    return thresholdLocked() && !savedProfile && !model.engineGestureStart(EngineField::KitThreshold);
}

float DetectionProfile::*DetectionTuning::fieldOf(DetectionControl control) const
{
    if (control == Detail)
        return &DetectionProfile::auxLevel;
    return model.mode() == ViewMode::Live ? &DetectionProfile::threshold2 : &DetectionProfile::threshold;
}

// An open engine gesture knows its start, a profile preview has its saved copy, and without a drag
// the present value is the one from before.
float DetectionTuning::valueBeforeDrag(DetectionControl control) const
{
    if (const auto start = model.engineGestureStart(kitFieldOf(control)))
        return fromKitValue(control, *start);
    return savedProfile ? *savedProfile.*fieldOf(control) : detectionValue(control);
}

void DetectionTuning::previewProfile(float DetectionProfile::*field, float value, double nowMs)
{
    if (!savedProfile) {
        const auto reading = model.backend().lockReads();
        savedProfile = model.backend().detectionMap().profile();
        model.backend().setFrozen(true);
    }
    // Each step starts from the saved profile, not from the step before, so only the dragged field
    // ever differs from it.
    runs.preview(*savedProfile, withValue(*savedProfile, field, value), nowMs);
}

void DetectionTuning::setProfile(float DetectionProfile::*field, float value, const char* stepName, bool newStep)
{
    const auto reading = model.backend().lockReads();
    const auto before = savedProfile.value_or(model.backend().detectionMap().profile());
    const auto after = withValue(before, field, value);
    // Also met when sanitizing brings the value back to the old one. No undo step is made then,
    // but an open preview must still be closed.
    if (after == before)
        return endDetectionPreview();

    // Emptied before the step is performed, so code that runs within it no longer sees a preview.
    // The backend is released only afterwards, when the step has been carried out.
    const bool wasPreviewing = std::exchange(savedProfile, std::nullopt).has_value();
    cmds::SettingCmd::perform(model,
                              {.name = stepName,
                               .writeAfter = [this, before, after] { runs.commit(before, after); },
                               .writeBefore = [this, before, after] { runs.commit(after, before); },
                               .bindsToMode = false},
                              newStep);
    if (wasPreviewing)
        model.backend().setFrozen(false);
}

} // namespace bt6::ui::edit
