/*
 * Formats a band's values as text, with decimals that depend on how large the frequency is.
 */
#include "ui/mix/eq/EqText.h"

#include "ui/widgets/text/ValueText.h"

namespace bt6::ui::mix {

std::string formatEqFreq(float hz)
{
    if (hz >= 1000.0f)
        return edit::formatFixed(hz / 1000.0, hz >= 10000.0f ? 1 : 2) + "k";
    return edit::formatFixed(hz, hz >= 100.0f ? 0 : 1);
}

std::string formatEqGain(float db)
{
    const auto number = edit::formatOneDecimal(db);
    // The plus depends on the finished text and not on `db`, so a number is never shown with two
    // signs.
    return (number.starts_with('-') ? "" : "+") + number + " dB";
}

std::string formatEqReadout(const dsp::EqBand& band)
{
    const auto gain = hasGain(band.type) ? "  " + formatEqGain(band.gainDb) : "";
    return formatEqFreq(band.freqHz) + " Hz" + gain + "  Q " + edit::formatFixed(band.q, 2);
}

} // namespace bt6::ui::mix
