#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace bt6 {

/// The hosted plug-in's own window: top-level, titled with the plug-in's name, holding its editor, or a generic one
/// when it has none. Message thread.
class PluginWindow final : public juce::DocumentWindow {
public:
    /// `onCloseButton` runs when the user closes it; the owner then deletes it.
    PluginWindow(juce::AudioPluginInstance&, const juce::String& title, std::function<void()> onCloseButton);
    ~PluginWindow() override;

    void closeButtonPressed() override;

private:
    std::function<void()> onClose;
};

} // namespace bt6
