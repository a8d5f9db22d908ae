/*
 * Formats durations for display, switching from milliseconds to seconds where rounding would
 * otherwise print "1000 ms".
 */
#include "ui/edit/view/TimeText.h"

#include "ui/widgets/text/ValueText.h"

#include <cmath>

namespace bt6::ui::edit {
namespace {

std::string formatWhole(double value)
{
    return formatFixed(std::floor(value + 0.5), 0);
}

} // namespace

std::string formatMilliseconds(double milliseconds)
{
    // 999.4 gives "999 ms", while 999.5 would round up to 1000 and so becomes "1.0 s".
    return milliseconds < 999.5 ? formatWhole(milliseconds) + " ms" : formatOneDecimal(milliseconds / 1000.0) + " s";
}

std::string formatSeconds(double seconds)
{
    if (seconds < 0.9995)
        return formatWhole(seconds * 1000.0) + " ms";
    // The tolerance lets a sum such as 2.0000000001 still count as whole and print "2 s".
    const bool whole = std::abs(seconds - std::round(seconds)) < 1e-9;
    return (whole ? formatWhole(seconds) : formatOneDecimal(seconds)) + " s";
}

} // namespace bt6::ui::edit
