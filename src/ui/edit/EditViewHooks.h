#pragma once

#include "ui/edit/NoteMapStore.h"
#include "ui/edit/backend/EditBackend.h"
#include "ui/edit/view/MessageLoad.h"
#include "ui/edit/view/WaveStatus.h"
#include "ui/widgets/services/LastArticulationInfo.h"
#include "ui/widgets/sets/QubDrag.h"

#include <optional>

// What the hit editor asks of the world, each as a small interface that its owners implement. Message thread.
namespace bt6::ui::edit {

/// What the lanes play: a hit auditioned from the editor, and the latest articulation of the hi-hat and the toms.
class LaneAudition {
public:
    virtual ~LaneAudition() = default;

    /// The user's setting; a hit is auditioned only while it is on.
    virtual bool previewHitsEnabled() = 0;
    virtual void auditionHit(const HitAuditionFacts&) = 0;
    virtual midiview::LastArticulationInfo lastArticulation(int lane) = 0;
};

/// Where the audio that the editor shows comes from, for the words shown while there is none.
class CaptureSource {
public:
    virtual ~CaptureSource() = default;

    virtual AnalysisStatus analysisStatus() = 0;
    /// The host hands over its audio, so the user need not play it.
    virtual bool hasCapturedAudio() = 0;
    /// Only the standalone program has one.
    virtual std::optional<StandaloneCaptureState> standaloneCaptureState() = 0;
};

/// The transport as the playhead follows it.
class TransportTiming {
public:
    virtual ~TransportTiming() = default;

    /// Playback has begun but is not heard yet, so the playhead stands where it is told instead of gliding on.
    virtual bool captureStartPending() = 0;
    /// How long ago the position was reported; 0 when it is not the latest.
    virtual std::int64_t playheadAgeMicros(std::int64_t position) = 0;
    /// When the transport's clock was last set, in monotonic microseconds; 0 for never.
    virtual std::int64_t transportStamp() = 0;
};

/// The log, and what the editor's work costs the message thread.
class EditorDiagnostics {
public:
    virtual ~EditorDiagnostics() = default;

    virtual void log(const juce::String& line) = 0;
    /// What the editor's ticks and paints have cost since the last call, which starts the count again.
    virtual logic::MessageLoad takeMessages() = 0;
};

/// Sets dropped on the editor: on a row of the lane's card, or on a lane.
class SetDrops {
public:
    virtual ~SetDrops() = default;

    virtual void pickRowQub(int lane, int row, const std::string& path, int articulation) = 0;
    virtual void loadDragOnLane(int lane, const library::logic::QubDrag&) = 0;
};

/// The samples of the lane's set that hits play.
class HitSamples {
public:
    virtual ~HitSamples() = default;

    /// The name of a sample of the lane's set, counted from 1.
    virtual juce::String sampleLabel(int lane, int sampleNumber) = 0;
    /// Lets the user pin the selected hit to a sample.
    virtual void openSampleChooser() = 0;
};

/// The MIDI page, where the trigger ranges are edited and which shows the note map.
class NoteMapPage {
public:
    virtual ~NoteMapPage() = default;

    virtual void openTriggerRanges(int lane) = 0;
    virtual void noteMapChanged() = 0;
};

/// The page that shows the editor.
class EditViewOwner {
public:
    virtual ~EditViewOwner() = default;

    /// At the end of every sync from the model.
    virtual void afterSync() = 0;
    virtual void requestRedetect() = 0;
};

/// The hit editor's ties to the world: the editor fills the first seven, the shell's pages the last two. Any may be
/// null, and each use says what a null one means; mostly the feature is not there. Each outlives the view.
struct EditViewHooks {
    NoteMapStore* noteMap = nullptr;
    LaneAudition* audition = nullptr;
    CaptureSource* capture = nullptr;
    TransportTiming* transport = nullptr;
    EditorDiagnostics* diagnostics = nullptr;
    SetDrops* drops = nullptr;
    /// Without it samples go by their numbers and no sample can be chosen for a hit.
    HitSamples* samples = nullptr;
    NoteMapPage* midiPage = nullptr;
    EditViewOwner* owner = nullptr;

    midi::NoteMapState noteMapStateOrDefault() const
    {
        return noteMap != nullptr ? noteMap->noteMapState() : midi::NoteMapState();
    }
};

} // namespace bt6::ui::edit
