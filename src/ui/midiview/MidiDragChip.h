#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace bt6::ui::midiview {

/// The chip of the OUTPUT box from which the hits are dragged out as a MIDI file. It shows a state and starts the
/// operating system's file drag; the MIDI view sets the state and says where the file comes from. Message thread.
class MidiDragChip : public juce::Component, public juce::SettableTooltipClient {
public:
    enum class State { Ready, NoHits, WriteFailed, LiveMode };

    MidiDragChip();

    /// Runs when a drag starts; an empty file, or a folder, is not dragged.
    std::function<juce::File()> fileProvider;

    /// Repaints only on a change.
    void setState(State, const juce::String& message);
    /// The name of the file that a drag gives, which the chip shows.
    void setFileName(const juce::String&);
    const juce::String& shownFileName() const noexcept { return fileName; }
    State state() const noexcept { return current; }

    void mouseDown(const juce::MouseEvent&) override;
    void mouseDrag(const juce::MouseEvent&) override;
    void paint(juce::Graphics&) override;

    /// Starts the file drag; tests replace it.
    std::function<void(const juce::File&)> startDrag;

private:
    void applyState();

    juce::String label;
    juce::String fileName = "Kit.mid";
    juce::String message;
    State current = State::NoHits;
    bool dragging = false;
};

} // namespace bt6::ui::midiview
