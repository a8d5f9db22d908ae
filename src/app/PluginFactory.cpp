#include "processor/Brontal6AudioProcessor.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new bt6::Brontal6AudioProcessor();
}
