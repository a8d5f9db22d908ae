#pragma once

#include "midi/time/HostTimeMap.h"

#include <cstdint>
#include <string>

/// Sample positions as musical time, on a fixed tempo or on the host's tempo map. Pure functions; message thread.
namespace bt6::ui::midiview::logic {

/// Tempo, meter and rate of the MIDI page. With `map` set, the map gives positions and meter.
struct TempoInfo {
    double bpm = 120.0; ///< quarter notes per minute
    int beatsPerBar = 4;
    int beatUnit = 4;
    double sampleRate = 44100.0; ///< of the sample positions, always
    midi::HostTimeMap::Ptr map;

    bool operator==(const TempoInfo&) const = default;
};

/// 480 ticks to a beat of the meter.
struct BarBeatTick {
    int bar = 1;
    int beat = 1;
    int tick = 0;

    bool operator==(const BarBeatTick&) const = default;
};

inline constexpr int ticksPerBeat = 480;

double samplesPerQuarter(const TempoInfo&) noexcept;
double samplesPerBeat(const TempoInfo&) noexcept;

/// The tempo and meter in force at the position, without a map.
TempoInfo tempoAt(const TempoInfo&, std::int64_t position);

BarBeatTick barBeatTickAt(std::int64_t position, const TempoInfo&);

/// "bar:beat:tick", such as 3:2:005.
std::string formatBarsBeats(std::int64_t position, const TempoInfo&);

/// "m:ss.mmm"; negative times read 0:00.000.
std::string formatMinutesSeconds(double seconds);

} // namespace bt6::ui::midiview::logic
