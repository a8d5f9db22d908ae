#pragma once

#include <string>

// How the synth editor prints its values. Any thread.
namespace bt6::ui::synthed::logic {

/// "%.1f".
std::string formatOneDecimal(double x);

/// "3.5k" from 1000 up, else the nearest whole number: 174.4 gives "174".
std::string formatHz(double hz);

/// The readouts of the knobs.
enum class ReadoutKind : unsigned char {
    Integer = 0,
    OneDecimal = 1,
    SignedInteger = 2,    ///< "+" above 0
    SignedOneDecimal = 3, ///< "+" above 0.05
    LinkAtZero = 4,       ///< "LINK" at or below 0
};

std::string formatKnobValue(ReadoutKind, double x);

/// "SAMPLE 70 % · SYNTH 30 %" for a mix of 30 %.
std::string mixReadout(double mixPct);

/// The nearest equal-tempered note with the cents it is off: 440 gives "A4", 174 gives "F3 -6c".
std::string noteName(double hz);

/// "−3.1 dBFS", "+0.0 dBFS".
std::string peakText(double db);

/// Half away from zero.
long long roundHalfAway(double x);

} // namespace bt6::ui::synthed::logic
