#pragma once

#include "ui/midiview/notes/Note.h"
#include "ui/midiview/roll/RollHost.h"
#include "ui/midiview/roll/RollState.h"

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace bt6::ui::midiview {

/// A note name or number in the key column, which a click edits.
struct LabelItem {
    juce::Rectangle<int> bounds;
    juce::String text;
    float textWidth = 0.0f;
    int tag = 255; ///< the sub-row, 254 for the notes of a closed articulated lane, 255 for the lane's note
};

/// The part of a note under the pointer.
enum class NotePart { Body, Resize };

/// The piano roll's geometry: where a position and a note stand on its grid, where a note shows while a gesture
/// carries it, and what each row's key says. It reads the roll's state and keeps nothing. Message thread.
class RollGeometry {
public:
    RollGeometry(const RollHost& roll, const RollState& state);

    std::int64_t positionAtX(float x) const noexcept;
    float xOf(std::int64_t position) const noexcept;
    /// The position on the grid, unless snapping is off or Command is held.
    std::int64_t snapPosition(std::int64_t, const juce::ModifierKeys&) const;
    /// The grid's step at this zoom, in samples.
    double gridStep() const;

    /// Where the note stands.
    juce::Rectangle<float> noteRect(const logic::Note&) const;
    /// Where the note shows while the gesture under way moves or resizes it.
    juce::Rectangle<float> displayRect(const logic::Note&) const;
    std::optional<std::pair<std::size_t, NotePart>> hitTestNote(juce::Point<float>) const;
    std::int64_t displayPosition(const logic::Note&) const;
    int displayRow(const logic::Note&) const;
    std::int64_t displayLength(const logic::Note&) const;
    int displayArticulation(const logic::Note&) const;

    /// The velocity shown, 1 to 127, with the lane's offset and the velocity being dragged.
    float displayedVelocity(const logic::Note&) const;
    float laneOffset(int lane) const;
    bool velocityShows(const logic::Note&) const;

    juce::String laneLabel(int lane) const;
    std::vector<LabelItem> labelItems(int row) const;

private:
    float displayVelocityRaw(const logic::Note&) const;

    const RollHost& roll;
    const RollState& state;
};

} // namespace bt6::ui::midiview
