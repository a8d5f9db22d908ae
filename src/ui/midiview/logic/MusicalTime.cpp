/*
 * Converts sample positions into bars, beats and ticks, and formats those and plain seconds as
 * text. Tempo is counted in quarter notes, so lengths are found for a quarter first and then
 * scaled to the beat unit. With a map, positions go through its quarter-note axis; without one,
 * they are divided by fixed bar and beat lengths.
 */
#include "ui/midiview/logic/MusicalTime.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace bt6::ui::midiview::logic {

double samplesPerQuarter(const TempoInfo& tempo) noexcept
{
    return tempo.sampleRate * 60.0 / tempo.bpm;
}

// At 120 bpm and 44100 Hz a quarter is 22050 samples, and with a beat unit of 8 a beat is 11025.
double samplesPerBeat(const TempoInfo& tempo) noexcept
{
    return samplesPerQuarter(tempo) * 4.0 / tempo.beatUnit;
}

// The result can be used as a fixed tempo because its map is null. The segment is read at the
// map's own sample rate, while the caller's rate is passed on.
TempoInfo tempoAt(const TempoInfo& tempo, std::int64_t position)
{
    if (!tempo.map)
        return tempo;

    const auto sample = static_cast<double>(position);
    const auto& segment = tempo.map->segmentAt(sample);
    const auto bar = tempo.map->barAtPpq(segment.ppqAt(sample, tempo.map->sampleRate()));
    return {.bpm = segment.bpm,
            .beatsPerBar = bar.numerator,
            .beatUnit = bar.denominator,
            .sampleRate = tempo.sampleRate,
            .map = nullptr};
}

namespace {

int limitBeat(double beat, int beatsPerBar) noexcept
{
    return std::clamp(static_cast<int>(beat), 1, std::max(beatsPerBar, 1));
}

int limitTick(double tick) noexcept
{
    return std::clamp(static_cast<int>(std::floor(tick)), 0, ticksPerBeat - 1);
}

} // namespace

BarBeatTick barBeatTickAt(std::int64_t position, const TempoInfo& tempo)
{
    if (tempo.map) {
        const auto quarters = tempo.map->ppqAt(static_cast<double>(std::max<std::int64_t>(position, 0)));
        const auto bar = tempo.map->barAtPpq(quarters);
        const double beats = (quarters - bar.barStartPpq) / (4.0 / bar.denominator);
        // The margin lets a beat computed as 0.9999999999 count as beat 2 instead of the last tick
        // of beat 1. The remainder is then slightly negative, and the tick's own margin and limit
        // bring it to 0.
        const int beat = limitBeat(std::floor(beats + 1e-9) + 1.0, bar.numerator);
        return {bar.bar, beat, limitTick((beats - (beat - 1)) * ticksPerBeat + 1e-6)};
    }

    const double beatLength = samplesPerBeat(tempo);
    const double barLength = tempo.beatsPerBar * beatLength;
    // Negative positions and unusable lengths give the default 1:1:0.
    if (!(beatLength > 0.0 && barLength > 0.0) || position < 0)
        return {};
    const auto at = static_cast<double>(position);
    // In 4/4 at 120 bpm and 44100 Hz a bar is 88200 samples. Position 121275 is in bar 2, 33075
    // samples or 1.5 beats in, which gives beat 2, tick 240.
    const int bar = static_cast<int>(std::floor(at / barLength)) + 1;
    const double beats = (at - (bar - 1) * barLength) / beatLength;
    const int beat = limitBeat(std::floor(beats) + 1.0, tempo.beatsPerBar);
    return {bar, beat, limitTick((beats - (beat - 1)) * ticksPerBeat)};
}

std::string formatBarsBeats(std::int64_t position, const TempoInfo& tempo)
{
    const auto at = barBeatTickAt(position, tempo);
    char text[48];
    std::snprintf(text, sizeof text, "%d:%d:%03d", at.bar, at.beat, at.tick);
    return text;
}

std::string formatMinutesSeconds(double seconds)
{
    const double s = std::max(seconds, 0.0);
    const double minutes = std::trunc(s / 60.0);
    char text[48];
    // Seconds are padded to six characters, so 65.25 reads 1:05.250.
    std::snprintf(text, sizeof text, "%d:%06.3f", static_cast<int>(minutes), s - 60.0 * minutes);
    return text;
}

} // namespace bt6::ui::midiview::logic
