/*
 * Has a separate process try the MIDI devices under a time limit and turns how it ended into a yes
 * or no, with a hook that can refuse a listing.
 */
#include "processor/midi/MidiProbe.h"

#include "platform/RunProgram.h"

namespace bt6 {

bool passesMidiProbe(const juce::File& program, int timeoutMs)
{
    const auto end = platform::runProgram(program.getFullPathName().toStdString(), midiProbeSwitch, timeoutMs);
    return end == platform::ProgramEnd::Succeeded || end == platform::ProgramEnd::NotStarted;
}

bool mayListMidiDevices()
{
    // Loaded once, so that the null test and the call see the same pointer even if another thread
    // changes the hook.
    const auto probe = midiProbeHook.load();
    if (probe == nullptr || probe())
        return true;
    ++midiEnumerationsSkipped;
    return false;
}

bool runMidiProbe()
{
    return passesMidiProbe(juce::File::getSpecialLocation(juce::File::currentExecutableFile));
}

} // namespace bt6
