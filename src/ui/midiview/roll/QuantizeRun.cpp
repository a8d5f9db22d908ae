/*
 * Steps a quantize job from a timer so that the message thread stays responsive. start() takes the
 * job and shows the box, timerCallback() works through slices, and both the end and a cancel go
 * through stop(), which tears everything down. The job pointer doubles as the running flag.
 */
#include "ui/midiview/roll/QuantizeRun.h"

#include "core/Clock.h"
#include "ui/edit/view/SimilarProgressBox.h"

namespace bt6::ui::midiview {
namespace {

constexpr double sliceMs = 5.0;
constexpr int stepIntervalMs = 16;

} // namespace

QuantizeRun::QuantizeRun(logic::NoteEditor& notes, juce::Component& owner, juce::Button& quantizeButton)
    : editor(notes), roll(owner), button(quantizeButton)
{}

QuantizeRun::~QuantizeRun()
{
    stopTimer();
}

void QuantizeRun::start(std::unique_ptr<logic::QuantizeJob> next, std::size_t noteCount, Finish finish)
{
    job = std::move(next);
    finished = std::move(finish);
    progressBox = std::make_unique<edit::SimilarProgressBox>();
    progressBox->setName("Quantize progress");
    progressBox->setTexts("Quantizing notes", juce::String(noteCount) + " notes");
    for (auto* child : progressBox->getChildren())
        if (auto* cancel = dynamic_cast<juce::Button*>(child))
            cancel->setTooltip("Cancel quantize and leave every note unchanged (Esc)");
    progressBox->onCancel = [this] {
        // stop() destroys the box whose callback is running here, so it is put off to a later
        // message. The weak reference covers a run destroyed before then.
        juce::MessageManager::callAsync([weak = juce::WeakReference<QuantizeRun>(this)] {
            if (weak != nullptr)
                weak->stop();
        });
    };
    progressBox->setProgress(0.0f);
    roll.addAndMakeVisible(*progressBox);
    button.setEnabled(false);
    place();
    startTimer(stepIntervalMs);
}

void QuantizeRun::stop()
{
    stopTimer();
    job.reset();
    progressBox.reset();
    button.setEnabled(true);
}

void QuantizeRun::place()
{
    if (progressBox != nullptr)
        progressBox->setBounds(roll.getLocalBounds().withSizeKeepingCentre(edit::SimilarProgressBox::width,
                                                                           edit::SimilarProgressBox::height));
}

void QuantizeRun::timerCallback()
{
    if (!job) {
        stopTimer();
        return;
    }
    const double started = core::monotonicMillis();
    bool more = true;
    // The clock is read between steps, so a slice can overrun by the length of one step.
    while (more && core::monotonicMillis() - started < sliceMs)
        more = editor.quantizeStep(*job);
    const auto count = job->keys.size();
    if (progressBox)
        progressBox->setProgress(count == 0 ? 1.0f : static_cast<float>(job->nextIndex) / static_cast<float>(count));
    if (more)
        return;
    // The job is moved out first because stop() resets it. By the time the callback runs, the box
    // is gone, the button is on again and isRunning() is false.
    auto done = std::move(job);
    stop();
    finished(std::move(done));
}

} // namespace bt6::ui::midiview
