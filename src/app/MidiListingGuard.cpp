#include "platform/SharedLibrary.h"
#include "processor/midi/MidiProbe.h"

#include <cerrno>

// JUCE lists the MIDI devices of the ALSA sequencer through this call, made once for each listing. The program's own
// definition comes before the library's, so every listing in the program asks the probe first; a refused one finds
// no devices. In the probe's child no hook is set, and the devices are listed as they are.

extern "C" int snd_seq_system_info(void* sequencer, void* info);

extern "C" int snd_seq_system_info(void* sequencer, void* info)
{
    static const auto listDevices =
        bt6::platform::SharedLibrary("libasound.so.2").function<int(void*, void*)>("snd_seq_system_info");
    if (listDevices == nullptr || !bt6::mayListMidiDevices())
        return -EBUSY;
    return listDevices(sequencer, info);
}
