#pragma once

#include "midi/NoteMap.h"
#include "ui/edit/backend/EditBackend.h"
#include "ui/edit/view/MessageLoad.h"
#include "ui/edit/view/WaveStatus.h"
#include "ui/widgets/services/LastArticulationInfo.h"
#include "ui/widgets/sets/QubDrag.h"

namespace bt6::ui::edit {

/// What the hit editor needs from outside. An empty hook means that the feature is not there.
struct EditViewHooks {
    // The editor fills these.
    std::function<midi::NoteMapState()> noteMapState;
    std::function<void(const midi::NoteMapState&)> setNoteMapState;
    std::function<midiview::LastArticulationInfo(int lane)> lastArticulation;

    std::function<AnalysisStatus()> analysisStatus;

    /// The host hands over its audio, so the user need not play it.
    std::function<bool()> hasCapturedAudio;

    /// Only in the standalone program.
    std::function<StandaloneCaptureState()> standaloneCaptureState;

    /// Playback has begun but is not heard yet, so the playhead stands where it is told instead of gliding on.
    std::function<bool()> captureStartPending;

    /// How long ago the position was reported; 0 when it is not the latest.
    std::function<std::int64_t(std::int64_t position)> playheadAgeMicros;

    /// When the transport's clock was last set, in monotonic microseconds.
    std::function<std::int64_t()> transportStamp;

    /// What the editor's ticks and paints have cost since the last call, which starts the count again.
    std::function<logic::MessageLoad()> takeMessages;

    std::function<void(const juce::String& line)> log;
    std::function<bool()> previewHitsEnabled;
    std::function<void(const HitAuditionFacts&)> auditionHit;

    std::function<void(int lane, int row, const std::string& path, int articulation)> pickRowQub;
    std::function<void(int lane, const library::logic::QubDrag&)> loadDragOnLane;

    // The shell's pages fill these.
    std::function<void(int lane)> openTriggerRanges;
    std::function<void()> noteMapChanged;
    std::function<void()> afterSync;
    std::function<void()> requestRedetect;

    /// The name of a sample of the lane's set, counted from 1. Without it samples go by their numbers.
    std::function<juce::String(int lane, int sampleNumber)> sampleLabel;

    /// Lets the user pin the selected hit to a sample.
    std::function<void()> openSampleChooser;

    midi::NoteMapState noteMapStateOrDefault() const { return noteMapState ? noteMapState() : midi::NoteMapState(); }
};

} // namespace bt6::ui::edit
