#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

// A MIDI driver can hang whoever lists its devices. The standalone program therefore lets a copy of itself try first.

namespace bt6 {

inline constexpr const char* midiProbeSwitch = "--bt6-midi-probe";

/// Says whether the devices may be listed. Null, as in a plug-in, means that they may.
inline std::atomic<bool (*)()> midiProbeHook{nullptr};

/// Runs `program` with the switch. False when it fails or has to be killed; true, too, when it cannot be started.
bool passesMidiProbe(const juce::File& program, int timeoutMs = 3000);

/// The same for the running program. Any thread but the audio thread.
bool runMidiProbe();

} // namespace bt6
