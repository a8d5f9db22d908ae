#pragma once

#include "midi/NoteMap.h"
#include "midi/TomRangeSong.h"
#include "midi/time/HostTimeMap.h"
#include "ui/edit/NoteMapStore.h"
#include "ui/widgets/services/LastArticulationInfo.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <utility>

namespace bt6 {
class ClassVizTap;
}

namespace bt6::ui::shell {
class UndoHost;
}

// What the MIDI page asks of the world, each as a small interface that its owner implements. Message thread.
namespace bt6::ui::midiview {

/// The note map, which the hit editor edits too.
using edit::NoteMapStore;

/// The MIDI clips that the drag chip hands out, and the hits that they are written from.
class ClipSource {
public:
    virtual ~ClipSource() = default;

    /// The clip file of the kit or the lane, written when needed; an empty path when there is nothing.
    virtual juce::File clipFileForLane(int lane) = 0;
    /// −1 in Kit input mode.
    virtual int currentLane() const = 0;
    virtual bool clipFileCurrent() const = 0;
    virtual bool hasHits() const = 0;
    virtual unsigned notesRevision() const = 0;
    virtual unsigned clipRevision() const { return notesRevision(); }
};

/// The song's time, for the roll's ruler and grid.
class SongTime {
public:
    virtual ~SongTime() = default;

    virtual double tempo() const = 0;
    virtual std::pair<int, int> meter() const = 0;
    virtual midi::HostTimeMap::Ptr hostTimeMap() const = 0;
    /// Standalone only: the roll then shows a tempo field, which sets the recording tempo as an undo step
    /// "Change tempo".
    virtual bool tempoSettable() const { return false; }
    virtual void setTempo(double /*bpm*/) {}
};

/// The virtual MIDI output port. A build without the port has none, and its toggle then stays hidden.
class FeedPort {
public:
    virtual ~FeedPort() = default;

    virtual bool feedEnabled() const = 0;
    virtual void setFeedEnabled(bool) = 0;
    virtual bool feedAvailable() const = 0;
};

/// What the lanes play: a note auditioned from the roll, and the latest articulation of the hi-hat and the toms.
class LaneNotes {
public:
    virtual ~LaneNotes() = default;

    virtual void auditionNote(int lane, float velocity, int articulation) = 0;
    virtual LastArticulationInfo lastArticulation(int lane) const = 0;
};

/// What the trigger ranges' overlay needs: the lanes' analysis taps, a place to show it, and the song that the tom
/// ranges may follow.
class TriggerRangeHost {
public:
    virtual ~TriggerRangeHost() = default;

    virtual ClassVizTap* tapForLane(int lane) = 0;
    /// The rate of the taps' signal, in Hz.
    virtual double tapRate() const = 0;
    virtual void showOverlay(std::unique_ptr<juce::Component>) = 0;
    virtual void closeOverlay() = 0;
    /// Whether the tom ranges follow the song.
    virtual bool followSong() const = 0;
    virtual void setFollowSong(bool) = 0;
    virtual tomranges::Song song() const = 0;
};

/// The page's ties to the world, filled by its owner; any may be null, and each use says what a null one means.
/// Each outlives the page.
struct MidiViewHooks {
    NoteMapStore* noteMap = nullptr;
    shell::UndoHost* undoHost = nullptr;
    ClipSource* clips = nullptr;
    SongTime* time = nullptr;
    FeedPort* port = nullptr;
    LaneNotes* lanes = nullptr;
    TriggerRangeHost* triggerRanges = nullptr;
};

} // namespace bt6::ui::midiview
