#pragma once

#include "format/model/DrumType.h"
#include "ui/widgets/sets/QubEntry.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>
#include <string>

// Dragging a sample set from a list onto the hit editor. A drag never leaves the editor's window. Message thread.
namespace bt6::ui::widgets {

/// Marks the place where a dragged sample set would land.
void paintDropHighlight(juce::Graphics&, juce::Rectangle<float> target, float cornerRadius);

} // namespace bt6::ui::widgets

namespace bt6::ui::library::logic {

/// What is dragged: a sample set, one of its articulations, or an audio file.
struct QubDrag {
    std::string path;
    int art = 0; ///< The articulation, 1..16; 0 for the whole set.
    lib::DrumType type = lib::DrumType::Unknown;
    std::string name;

    /// Nothing when the description is that of some other drag.
    static std::optional<QubDrag> read(const juce::var& description);
    juce::var toVar() const;

    /// The drag of a list row on a lane: empty (and not valid) for a row without a file or an offer not installed.
    /// An articulation row's type is none, for it may stand for any lane's sound.
    static QubDrag fromEntry(const QubEntry& entry, int lane);

    /// Whether the path names a kind of file that a lane can load.
    bool isValid() const;

    bool operator==(const QubDrag&) const = default;
};

/// A pill with the name in it.
juce::ScaledImage makeDragImage(const QubDrag&);

/// False when the payload is not valid or no drag container lies above the source.
bool startQubDrag(const QubDrag&, juce::Component& source);

/// Holds back the drag of a pressed row until the pointer leaves the row's component.
class QubDragStarter {
public:
    /// On the press. False when there is nothing to drag.
    bool arm(QubDrag, std::function<void()> onStart = {});

    /// True once the drag has started; the pane then does nothing else with the gesture.
    bool mouseDrag(juce::Component&, const juce::MouseEvent&);

    /// Ends the press. True when a drag was still waiting.
    bool finish();

    std::function<void(QubDrag, juce::Component&)> startDrag;

private:
    QubDrag pending;
    std::function<void()> onStart;
    bool armed = false;
    bool started = false;
};

} // namespace bt6::ui::library::logic
