/*
 * Subscribes to the given parameters for the object's lifetime and defers each change to an
 * asynchronous update.
 */
#include "ui/widgets/services/ParameterWatcher.h"

namespace bt6::ui::widgets {

ParameterWatcher::ParameterWatcher(juce::AudioProcessorValueTreeState& parameters, juce::StringArray ids,
                                   std::function<void()> onChange)
    : apvts(parameters), watchedIds(std::move(ids)), callback(std::move(onChange))
{
    for (const auto& id : watchedIds)
        apvts.addParameterListener(id, this);
}

ParameterWatcher::~ParameterWatcher()
{
    for (const auto& id : watchedIds)
        apvts.removeParameterListener(id, this);
    // Comes after the listeners are removed, so no late change can queue another update.
    cancelPendingUpdate();
}

} // namespace bt6::ui::widgets
