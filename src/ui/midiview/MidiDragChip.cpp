/*
 * Keeps tooltip, cursor and colour in step with one state and turns a mouse drag into a single
 * file drag. setState and the constructor go through applyState. mouseDown arms the chip, and
 * mouseDrag asks for the file only once the pointer has moved far enough.
 */
#include "ui/midiview/MidiDragChip.h"

#include "core/Utf8.h"
#include "ui/widgets/theme/Paint.h"

namespace bt6::ui::midiview {

MidiDragChip::MidiDragChip() : label(core::utf8("\u283F  Drag"))
{
    setName("MIDI drag chip");
    setTitle("MIDI drag chip");
    // The false forbids the drop target to move the file away, so it can only be copied.
    startDrag = [](const juce::File& file) {
        juce::DragAndDropContainer::performExternalDragDropOfFiles({file.getFullPathName()}, false);
    };
    // Needed here because setState returns early when asked for the initial state with an empty
    // message.
    applyState();
}

void MidiDragChip::setState(State wanted, const juce::String& text)
{
    if (wanted == current && text == message)
        return;
    current = wanted;
    message = text;
    applyState();
    repaint();
}

void MidiDragChip::setFileName(const juce::String& name)
{
    if (name == fileName)
        return;
    fileName = name;
    repaint();
}

void MidiDragChip::applyState()
{
    switch (current) {
    case State::Ready: setTooltip(core::utf8("Drag onto a track \u2014 lands on the DAW grid")); break;
    case State::NoHits: setTooltip(core::utf8("No hits yet \u2014 hits appear after the track is analyzed")); break;
    case State::WriteFailed:
        setTooltip(message.isNotEmpty() ? message
                                        : core::utf8("Couldn't write the MIDI file \u2014 check disk space"));
        break;
    case State::LiveMode:
        setTooltip("There's nothing to drag in Live mode. To capture what it sends, record Brontal's MIDI output on "
                   "a track in your DAW.");
        break;
    }
    setMouseCursor(current == State::Ready ? juce::MouseCursor::DraggingHandCursor
                                           : juce::MouseCursor::NormalCursor);
}

void MidiDragChip::mouseDown(const juce::MouseEvent&)
{
    dragging = false;
}

void MidiDragChip::mouseDrag(const juce::MouseEvent& event)
{
    if (dragging || current != State::Ready || !fileProvider)
        return;
    // A distance of 4 pixels is still a click; 5 starts the drag.
    if (juce::roundToInt(event.getDistanceFromDragStart()) <= 4)
        return;
    const auto file = fileProvider();
    // The provider may itself call setState, so the state is tested again after it has run.
    if (file.getFullPathName().isEmpty() || file.isDirectory() || current != State::Ready)
        return;
    // Set before startDrag, so that further drag events of the same press start no second drag.
    dragging = true;
    if (startDrag)
        startDrag(file);
}

void MidiDragChip::paint(juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    fillAndStrokeThemed(g, bounds, std::min(bounds.getHeight() / 2.0f, Theme::cornerRadius), ThemeColour::well,
                        ThemeColour::outline);
    const auto colour = current == State::Ready         ? ThemeColour::textStrong
                        : current == State::WriteFailed ? ThemeColour::warning
                                                        : ThemeColour::textMuted;
    // 12 pixels stay free at each side; a chip narrower than 24 gets width 0, not a negative one.
    const juce::Rectangle<int> area{12, 0, std::max(getWidth() - 24, 0), getHeight()};
    paintText(g, label, type::body, colour, area);
    paintText(g, fileName, type::body, colour, area, juce::Justification::centredRight);
}

} // namespace bt6::ui::midiview
