#include "hosting/BTPluginHost.h"
#include "hosting/port/VirtualMidiOutputPort.h"
#include "platform/SharedLibrary.h"
#include "ui/editor/Brontal6AudioProcessorEditor.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    // The log, the FFT plans and FFTW's planner live until the process ends. Were the host to unload this code, they
    // would be lost with it and made again on the next load, and threads left to finish would run into unmapped code.
    bt6::platform::pinModule();

    bt6::Extensions extensions;
    extensions.createEditor = [](auto& processor) { return new bt6::Brontal6AudioProcessorEditor(processor); };
    extensions.hostedInstrument = std::make_shared<bt6::BTPluginHost>();
    extensions.midiPort = std::make_shared<bt6::FeedClient>(bt6::midi::acquireFeedPort());
    return new bt6::Brontal6AudioProcessor(std::move(extensions));
}
