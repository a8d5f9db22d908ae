#pragma once

#include "ui/edit/HitKey.h"
#include "ui/midiview/logic/GridDivision.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace juce {
class Component;
} // namespace juce

namespace bt6::ui::midiview::logic {
class NoteEditor;
} // namespace bt6::ui::midiview::logic

namespace bt6::ui::midiview {

class PlayheadSmoother;
class QuantizeRun;
class RollGeometry;
class RollInput;
class RollRows;

/// What the piano roll's geometry, painter and input ask of the roll beyond the state that it shares with them: its
/// other parts, what its controls are set to, the edits and view changes that the roll itself carries out, and its
/// hooks. The roll implements it. Message thread.
class RollHost {
public:
    /// The roll as a component: to repaint, place menus, take the focus and show a cursor.
    virtual juce::Component& component() = 0;
    virtual const juce::Component& component() const = 0;

    virtual const RollRows& rows() const = 0;
    virtual const RollGeometry& geometry() const = 0;
    /// The gesture under way and where the pointer hovers.
    virtual const RollInput& pointer() const = 0;
    virtual const PlayheadSmoother& playheadShown() const = 0;
    virtual logic::NoteEditor& noteEditor() = 0;
    virtual const logic::NoteEditor& noteEditor() const = 0;
    virtual QuantizeRun& quantizeRun() = 0;

    virtual bool isSelected(edit::HitKey) const = 0;
    virtual bool canEdit() const = 0;
    virtual bool isQuantizing() const = 0;
    /// Samples a second of the analysed track.
    virtual double backendRate() const = 0;
    /// The grid chooser's item: 0 picks by zoom, 1 to 8 a fixed division.
    virtual int gridDivision() const = 0;
    virtual bool snapsToGrid() const = 0;
    /// The velocity offset that the lane's slider sets.
    virtual float velocityOffset(int lane) const = 0;
    /// Whether the hit editor shows a capture rather than the analysed track.
    virtual bool showsCapture() const = 0;
    /// Whether a click on a lane's key label edits the lane's note.
    virtual bool editsLaneNotes() const = 0;

    /// Runs an edit of the note editor as one undo step and shows its result.
    virtual void edited(const std::function<void()>& call) = 0;
    virtual void clampView() = 0;
    virtual void zoomStep(int direction) = 0;
    virtual void zoomToFit() = 0;
    virtual void setTool(int tool) = 0;
    virtual void clearLoop() = 0;
    /// The view follows the playhead again from where it stands.
    virtual void reprime() = 0;
    /// Opens or closes the sub-rows of an articulated lane, and lays the rows out again.
    virtual void toggleOpen(int lane) = 0;

    /// @name The roll's hooks; each does nothing when the MIDI view left it empty.
    virtual void viewChanged() = 0;
    virtual void seek(std::int64_t position) = 0;
    virtual void loopChanged(std::int64_t start, std::int64_t end, bool on) = 0;
    virtual void laneNoteChanged(int lane, int note) = 0;
    virtual void articulationNoteChanged(int lane, int articulation, int note) = 0;
    /// False when nothing listens.
    virtual bool audition(int lane, float velocity, int articulation) = 0;
    /// Asks for the quantize options; `answer` is not called once the roll has gone. False when nothing asks.
    virtual bool askQuantizeOptions(int division, std::function<void(std::optional<logic::QuantizeDiv>)> answer) = 0;
    /// @}

protected:
    ~RollHost() = default;
};

} // namespace bt6::ui::midiview
