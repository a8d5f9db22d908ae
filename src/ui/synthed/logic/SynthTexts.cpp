/*
 * Turns numbers into the short texts of the editor. Whole numbers round through roundHalfAway(),
 * and decimals go through printed().
 */
#include "ui/synthed/logic/SynthTexts.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace bt6::ui::synthed::logic {
namespace {

std::string printed(const char* format, double x)
{
    // snprintf cuts the text at 63 characters and still terminates it.
    std::array<char, 64> text{};
    std::snprintf(text.data(), text.size(), format, x);
    return text.data();
}

std::string wholeNumber(double x)
{
    return std::to_string(roundHalfAway(x));
}

} // namespace

long long roundHalfAway(double x)
{
    return std::llround(x);
}

std::string formatOneDecimal(double x)
{
    return printed("%.1f", x);
}

std::string formatHz(double hz)
{
    // The unit is chosen before rounding: 999.6 gives "1000", and 1000 gives "1.0k".
    return hz >= 1000.0 ? printed("%.1fk", hz / 1000.0) : wholeNumber(hz);
}

std::string formatKnobValue(ReadoutKind kind, double x)
{
    switch (kind) {
    case ReadoutKind::OneDecimal:
        return formatOneDecimal(x);
    case ReadoutKind::SignedInteger: {
        const auto whole = roundHalfAway(x);
        // The sign looks at the rounded number, so 0.4 gives "0" and 0.5 gives "+1".
        return (whole > 0 ? "+" : "") + std::to_string(whole);
    }
    case ReadoutKind::SignedOneDecimal:
        return (x > 0.05 ? "+" : "") + formatOneDecimal(x);
    case ReadoutKind::LinkAtZero:
        return x <= 0.0 ? "LINK" : wholeNumber(x);
    case ReadoutKind::Integer:
        break;
    }
    return wholeNumber(x);
}

std::string mixReadout(double mixPct)
{
    const double mix = std::clamp(mixPct, 0.0, 100.0);
    return "SAMPLE " + wholeNumber(100.0 - mix) + " % \xC2\xB7 SYNTH " + wholeNumber(mix) + " %";
}

std::string noteName(double hz)
{
    static constexpr std::array names{"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    long long note = 0, cents = 0;
    if (hz > 0.0) {
        // Counts semitones with A4 as 69. For 174 Hz this is 52.94, so the note is 53 and the
        // cents are -6.
        const double exact = 12.0 * std::log2(hz / 440.0) + 69.0;
        note = roundHalfAway(exact);
        cents = roundHalfAway((exact - static_cast<double>(note)) * 100.0);
    }
    // Keeps the index and octave valid for very low pitches. At 0 Hz or below the note stays 0 and
    // reads "C-1".
    const long long named = std::max(note, 0LL);
    std::string text = names[static_cast<std::size_t>(named % 12)] + std::to_string(named / 12 - 1);
    if (cents != 0)
        text += (cents > 0 ? " +" : " -") + std::to_string(std::llabs(cents)) + "c";
    return text;
}

std::string peakText(double db)
{
    // The sign is added by hand, so the number itself is printed without one.
    return (db < 0.0 ? "\xE2\x88\x92" : "+") + formatOneDecimal(std::fabs(db)) + " dBFS";
}

} // namespace bt6::ui::synthed::logic
