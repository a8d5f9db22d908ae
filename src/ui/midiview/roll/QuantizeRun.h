#pragma once

#include "ui/midiview/notes/NoteEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace bt6::ui::edit {
class SimilarProgressBox;
} // namespace bt6::ui::edit

namespace bt6::ui::midiview {

/// A quantize of many notes, stepped in slices of 5 ms on the message thread while a progress box over the piano
/// roll shows how far it got and offers to cancel it. The roll's quantize button is off while it runs. Message
/// thread.
class QuantizeRun : private juce::Timer {
public:
    /// Takes the finished job, to apply as one undo step.
    using Finish = std::function<void(std::unique_ptr<logic::QuantizeJob>)>;

    QuantizeRun(logic::NoteEditor&, juce::Component& roll, juce::Button& quantizeButton);
    ~QuantizeRun() override;

    /// Message thread. Starts stepping the job of `noteCount` notes; `finish` gets it when the last is done.
    void start(std::unique_ptr<logic::QuantizeJob>, std::size_t noteCount, Finish finish);
    /// Message thread. Drops the job, every note left as it was.
    void stop();
    bool isRunning() const noexcept { return job != nullptr; }
    /// Message thread. Centres the progress box in the roll again.
    void place();

private:
    void timerCallback() override;

    logic::NoteEditor& editor;
    juce::Component& roll;
    juce::Button& button;
    std::unique_ptr<logic::QuantizeJob> job;
    std::unique_ptr<edit::SimilarProgressBox> progressBox;
    Finish finished;

    JUCE_DECLARE_WEAK_REFERENCEABLE(QuantizeRun)
};

} // namespace bt6::ui::midiview
