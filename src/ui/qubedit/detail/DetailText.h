#pragma once

#include <cstdint>
#include <string>

// The texts of the set editor's sample detail strip. UTF-8. Pure functions; any thread.
namespace bt6::ui::qubedit {

/// "48k" for a whole number of kilohertz, else one decimal: "44.1k".
std::string formatKiloRate(std::uint64_t rateHz);

/// One decimal of the magnitude, behind a "−" (U+2212) when negative.
std::string formatSigned(double value);

/// "44.1k · 24-bit · 2 mics".
std::string formatLine(std::uint64_t rateHz, std::uint64_t bits, std::uint64_t channels);

/// "PWR -18.4 dB   GAIN −3.0 dB   TUNE 2 st".
std::string statisticsLine(double levelDb, double gainDb, double tuneSemitones);

/// A linear level in dB, floored at a millionth.
double levelDbOf(double rms);

} // namespace bt6::ui::qubedit
