/*
 * Turns a sample's numbers into the detail strip's UTF-8 texts, with one-decimal rounding left to
 * `logic::formatOneDecimal` and the units and signs added here.
 */
#include "ui/qubedit/detail/DetailText.h"

#include "ui/qubedit/logic/NameRules.h"

#include <algorithm>
#include <cmath>

namespace bt6::ui::qubedit {

namespace {

constexpr const char* minusSign = "\xE2\x88\x92";
constexpr double levelFloor = 1e-6;

} // namespace

std::string formatKiloRate(std::uint64_t rateHz)
{
    if (rateHz % 1000 == 0)
        return std::to_string(rateHz / 1000) + "k";
    // 44100 Hz becomes 44.1 and reads "44.1k"; 48000 has no remainder and took the branch above as
    // "48k".
    return logic::formatOneDecimal(static_cast<double>(rateHz) / 1000.0) + "k";
}

std::string formatSigned(double value)
{
    const auto magnitude = logic::formatOneDecimal(std::abs(value));
    return value < 0.0 ? minusSign + magnitude : magnitude;
}

std::string formatLine(std::uint64_t rateHz, std::uint64_t bits, std::uint64_t channels)
{
    return formatKiloRate(rateHz) + " \xC2\xB7 " + std::to_string(bits) + "-bit \xC2\xB7 " + std::to_string(channels) +
           (channels == 1 ? " mic" : " mics");
}

std::string statisticsLine(double levelDb, double gainDb, double tuneSemitones)
{
    const long tune = std::lround(tuneSemitones);
    // The sign depends on the rounded value too, so -0.3 semitones reads "0" and -1.6 reads "−2".
    const std::string tuneText = (tuneSemitones < 0.0 && tune != 0 ? minusSign : "") + std::to_string(std::labs(tune));
    return "PWR " + logic::formatOneDecimal(levelDb) + " dB   GAIN " + formatSigned(gainDb) + " dB   TUNE " + tuneText +
           " st";
}

double levelDbOf(double rms)
{
    // Silence would give log10(0), minus infinity; the floor of 1e-6 stops the result at -120 dB.
    return 20.0 * std::log10(std::max(rms, levelFloor));
}

} // namespace bt6::ui::qubedit
