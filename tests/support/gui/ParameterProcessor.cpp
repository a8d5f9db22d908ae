/*
 * Looks parameters up by id in the value tree state and converts between their own units and the
 * host's 0 to 1 range.
 */
#include "support/gui/ParameterProcessor.h"

#include "params/host/ParameterLayout.h"
#include "support/MessageLoop.h"

namespace bt6::test {

ParameterProcessor::ParameterProcessor() : apvts(*this, nullptr, "PARAMS", params::createParameterLayout()) {}

juce::RangedAudioParameter& ParameterProcessor::parameter(const juce::String& id) const
{
    if (auto* found = apvts.getParameter(id))
        return *found;
    // A mistyped id fails the test here rather than through a null pointer.
    throw std::runtime_error("There is no parameter " + id.toStdString());
}

float ParameterProcessor::value(const juce::String& id) const
{
    return parameter(id).convertFrom0to1(parameter(id).getValue());
}

void ParameterProcessor::automate(const juce::String& id, float newValue)
{
    parameter(id).setValueNotifyingHost(parameter(id).convertTo0to1(newValue));
    // Runs the messages that the change has queued, so that listeners have been told before the
    // caller checks a view.
    pumpPending();
}

} // namespace bt6::test
