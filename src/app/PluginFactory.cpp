#include "platform/SharedLibrary.h"
#include "ui/editor/Brontal6AudioProcessorEditor.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    // The log, the FFT plans and FFTW's planner live until the process ends. Were the host to unload this code, they
    // would be lost with it and made again on the next load, and threads left to finish would run into unmapped code.
    bt6::platform::pinModule();

    bt6::Extensions extensions;
    extensions.createEditor = [](auto& processor) { return new bt6::Brontal6AudioProcessorEditor(processor); };
    return new bt6::Brontal6AudioProcessor(std::move(extensions));
}
