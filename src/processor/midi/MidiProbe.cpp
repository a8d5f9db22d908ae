#include "processor/midi/MidiProbe.h"

namespace bt6 {

bool passesMidiProbe(const juce::File& program, int timeoutMs)
{
    constexpr int noOutputWanted = 0;
    juce::ChildProcess child;
    if (!program.existsAsFile() || !child.start({program.getFullPathName(), midiProbeSwitch}, noOutputWanted))
        return true;
    if (child.waitForProcessToFinish(timeoutMs))
        return child.getExitCode() == 0;

    child.kill();
    child.waitForProcessToFinish(timeoutMs);
    return false;
}

bool runMidiProbe()
{
    return passesMidiProbe(juce::File::getSpecialLocation(juce::File::currentExecutableFile));
}

} // namespace bt6
