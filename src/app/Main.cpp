/*
 * Starts the standalone program. An argument that contains the probe switch makes this run list
 * the MIDI devices and exit; any other run sets the hooks first and then hands control to JUCE.
 */
#include "app/ProgramSession.h"
#include "processor/midi/MidiProbe.h"
#include "telemetry/crash/CrashReporting.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <algorithm>
#include <cstring>

juce::JUCEApplicationBase* juce_CreateApplication();

int main(int argc, char* argv[])
{
    // The switch also matches inside a longer argument, not just as a word by itself.
    if (std::any_of(argv + 1, argv + argc, [](const char* word) { return std::strstr(word, bt6::midiProbeSwitch); })) {
        juce::MidiInput::getAvailableDevices();
        juce::MidiOutput::getAvailableDevices();
        return 0;
    }

    bt6::midiProbeHook = &bt6::runMidiProbe;
    bt6::telem::installedCrashReportHooks() = &bt6::telem::crashReportHookTable();
    juce::JUCEApplicationBase::createInstance = [] {
        bt6::ProgramSession::startOnceRunning();
        return juce_CreateApplication();
    };
    return juce::JUCEApplicationBase::main(argc, const_cast<const char**>(argv));
}
