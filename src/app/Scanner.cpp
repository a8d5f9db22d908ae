// bt6scan: describes the plug-ins of one bundle, in a process of its own, so that a plug-in that crashes or hangs
// while it is looked at takes only this program down.
//
//     bt6scan --scan-file <bundle>
//
// prints the bundle's plug-ins as JUCE's XML descriptions and ends with 0; 2 when the bundle holds no plug-in that
// loads, 64 for a wrong command line.

#include <juce_audio_processors/juce_audio_processors.h>

#include <iostream>

namespace {

constexpr int noPlugins = 2, usage = 64;

int scanFile(const juce::String& bundle)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile(found, bundle);
    if (found.isEmpty())
        return noPlugins;

    juce::XmlElement list("KNOWNPLUGINS");
    for (const auto* description : found)
        list.addChildElement(description->createXml().release());
    std::cout << list.toString(juce::XmlElement::TextFormat().withoutHeader()) << std::flush;
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 3 || juce::String(argv[1]) != "--scan-file") {
        std::cerr << "usage: bt6scan --scan-file <bundle>\n";
        return usage;
    }
    return scanFile(juce::CharPointer_UTF8(argv[2]));
}
