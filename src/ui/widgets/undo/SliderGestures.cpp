/*
 * Turns what happens between a slider's drag start and drag end into one undo step. The slider's
 * callbacks share one gesture object, which begins a step, refreshes it and copies it to sibling
 * lanes as the value changes, then commits it. Changes outside an open gesture reach only the
 * handler that the slider had before.
 */
#include "ui/widgets/undo/SliderGestures.h"

namespace bt6::ui::shell {
namespace {

/// Shared by the callbacks of one slider.
struct SliderGesture {
    void start()
    {
        // A start without an end before it commits the earlier gesture, so two gestures never
        // share a step.
        finish();
        if (undo != nullptr)
            undo->begin(ids());
        open = true;
    }

    void valueChanged() const
    {
        if (!open)
            return;
        if (onChange)
            onChange();
        if (undo != nullptr)
            undo->refreshChanged();
        syncAllLanes();
    }

    void syncAllLanes() const
    {
        if (open && undo != nullptr && allLanes) {
            undo->syncSiblings(allLanes());
            undo->syncStateSiblings(allLanes());
        }
    }

    void finish()
    {
        // Clearing `open` in the same expression makes a second call harmless: drag end and the
        // returned function can both run.
        if (std::exchange(open, false) && undo != nullptr)
            undo->commit(stepName, allLanes && allLanes());
    }

    // Not owned: it must outlive the slider's callbacks and the returned function.
    ParamUndo* undo;
    std::function<juce::StringArray()> ids;
    juce::String stepName;
    std::function<bool()> allLanes;
    std::function<void()> onChange;
    bool open = false;
};

} // namespace

std::function<void()> captureSliderGestures(widgets::B6Slider& slider, ParamUndo* undo,
                                            std::function<juce::StringArray()> ids, const juce::String& stepName,
                                            std::function<bool()> allLanes, std::function<void()> onChange)
{
    const auto gesture = std::make_shared<SliderGesture>(undo, std::move(ids), stepName, std::move(allLanes), std::move(onChange));
    slider.onDragStart = [gesture] { gesture->start(); };
    slider.onDragEnd = [gesture] { gesture->finish(); };
    slider.onAllLanesChange = [gesture] { gesture->syncAllLanes(); };
    // The old handler is moved into the lambda before the assignment replaces it.
    slider.onValueChange = [gesture, ownersHandler = std::move(slider.onValueChange)] {
        if (ownersHandler)
            ownersHandler();
        gesture->valueChanged();
    };
    return slider.onDragEnd;
}

std::function<void()> captureSliderGestures(widgets::B6Slider& slider, ParamUndo* undo, const juce::String& id,
                                            const juce::String& stepName, std::function<bool()> allLanes)
{
    return captureSliderGestures(slider, undo, [id] { return juce::StringArray(id); }, stepName, std::move(allLanes));
}

} // namespace bt6::ui::shell
