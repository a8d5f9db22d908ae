#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

namespace bt6::ui::widgets {

/// Calls back on the message thread after any of some parameters changed, whichever thread changed it. A burst of
/// changes gives one call.
class ParameterWatcher final : private juce::AudioProcessorValueTreeState::Listener, private juce::AsyncUpdater {
public:
    /// Ids that name no parameter are skipped.
    ParameterWatcher(juce::AudioProcessorValueTreeState&, juce::StringArray ids, std::function<void()> onChange);
    ~ParameterWatcher() override;

private:
    void parameterChanged(const juce::String&, float) override { triggerAsyncUpdate(); }
    void handleAsyncUpdate() override { callback(); }

    juce::AudioProcessorValueTreeState& apvts;
    const juce::StringArray watchedIds;
    const std::function<void()> callback;
};

} // namespace bt6::ui::widgets
