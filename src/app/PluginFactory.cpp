#include "ui/editor/Brontal6AudioProcessorEditor.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    bt6::Extensions extensions;
    extensions.createEditor = [](auto& processor) { return new bt6::Brontal6AudioProcessorEditor(processor); };
    return new bt6::Brontal6AudioProcessor(std::move(extensions));
}
