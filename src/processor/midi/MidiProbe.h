#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

// A MIDI driver can hang whoever lists its devices. The standalone program therefore lets a copy of itself try first.

namespace bt6 {

inline constexpr const char* midiProbeSwitch = "--bt6-midi-probe";
inline constexpr int midiProbeTimeoutMs = 3000;

/// Says whether the devices may be listed. Null, as in a plug-in, means that they may.
inline std::atomic<bool (*)()> midiProbeHook{nullptr};

/// Listings of the MIDI devices that the hook has refused.
inline std::atomic<int> midiEnumerationsSkipped{0};

/// Asks the hook, before a listing of the devices, and counts a refusal. Not the audio thread.
bool mayListMidiDevices();

/// Runs `program` with the switch. False when it fails or has to be killed; true, too, when it cannot be started.
bool passesMidiProbe(const juce::File& program, int timeoutMs = midiProbeTimeoutMs);

/// The same for the running program. Not the audio thread.
bool runMidiProbe();

} // namespace bt6
