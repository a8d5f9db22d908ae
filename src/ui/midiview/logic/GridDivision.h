#pragma once

#include "ui/midiview/Viewport.h"
#include "ui/midiview/logic/MusicalTime.h"

#include <vector>

/// The piano roll's grid: divisions of the bar, their lengths, snapping and the lines in view.
namespace bt6::ui::midiview::logic {

/// The grid chooser's items: 0 picks by zoom; 1..8 are `QuantizeDiv` 0..7 plus one.
enum GridDivision : int {
    autoDivision = 0,
    barDivision = 1,
    halfDivision,
    quarterDivision,
    eighthDivision,
    sixteenthDivision,
    thirtySecondDivision,
    eighthTripletDivision,
    sixteenthTripletDivision,
};

/// A quantize note value: whole, half, quarter, 8th, 16th, 32nd, 8th triplet, 16th triplet.
using QuantizeDiv = std::uint8_t;
inline constexpr QuantizeDiv lastQuantizeDiv = 7;

/// In quarter notes; unknown values count as a sixteenth.
double quantizeNoteValue(QuantizeDiv) noexcept;

/// From the fixed tempo; a bar for `barDivision`, a quarter for what is unknown.
double gridStepSamples(int division, const TempoInfo&) noexcept;

/// A bar is 0: its length depends on the bar.
double gridStepQuarters(int division) noexcept;

/// Automatic picks the finest of 1/32 up to a bar whose step is at least 14 pixels; triplets never.
int resolveGridDivision(int division, const TempoInfo&, double samplesPerPixel) noexcept;

/// The nearest grid line inside the position's bar, or the next bar's start when that is nearer. At least 0.
std::int64_t snapOnTempoMap(std::int64_t position, const midi::HostTimeMap&, double stepQuarters);

/// Where the division's lines fall in view; none when they would be closer than 4 pixels.
std::vector<std::int64_t> gridLinePositions(const Viewport&, const TempoInfo&, int division);

} // namespace bt6::ui::midiview::logic
