/*
 * Hosts a plug-in instance's editor in a natively framed window that takes its size from the
 * editor and hands the close button to its owner.
 */
#include "hosting/PluginWindow.h"

namespace bt6 {
namespace {

juce::AudioProcessorEditor* makeEditor(juce::AudioPluginInstance& instance)
{
    // A null editor here, whether none is offered or none could be made, falls back to the generic
    // one.
    if (auto* own = instance.hasEditor() ? instance.createEditorIfNeeded() : nullptr)
        return own;
    return new juce::GenericAudioProcessorEditor(instance);
}

} // namespace

PluginWindow::PluginWindow(juce::AudioPluginInstance& instance, const juce::String& title,
                           std::function<void()> onCloseButton)
    : DocumentWindow(title, juce::Colours::black, DocumentWindow::closeButton), onClose(std::move(onCloseButton))
{
    setUsingNativeTitleBar(true);
    // The `true` sizes the window to the editor, so this precedes centring.
    setContentOwned(makeEditor(instance), true);
    setResizable(false, false);
    centreWithSize(getWidth(), getHeight());
    setVisible(true);
}

PluginWindow::~PluginWindow()
{
    // The editor must go before its instance, which outlives the window.
    clearContentComponent();
}

void PluginWindow::closeButtonPressed()
{
    juce::NullCheckedInvocation::invoke(onClose);
}

} // namespace bt6
