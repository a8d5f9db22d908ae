/*
 * Turns a song's meter changes into a table that answers which bar a position lies in. Building
 * filters, sorts and thins the entries, then numbers the bars outward from the one at the origin.
 * Look-ups find the entry in force and count whole bars from it.
 */
#include "midi/time/Meter.h"

#include "midi/time/Tempo.h"

#include <bit>

namespace bt6::midi {
namespace {

/// Keeps bar numbers far from overflowing.
int boundedBars(double bars)
{
    constexpr double limit = 10'000'000.0;
    // `fmax` drops a NaN in favour of the limit, so the conversion to `int` is defined for every
    // input.
    return static_cast<int>(std::fmin(std::fmax(bars, -limit), limit));
}

int nearestBars(const MeterEntry& entry, double ppq)
{
    return boundedBars(std::round((ppq - entry.positionPpq) / entry.barLength()));
}

std::vector<MeterEntry> withoutRedundancy(const std::vector<MeterEntry>& sorted)
{
    std::vector<MeterEntry> kept;
    for (const auto& entry : sorted) {
        // Of entries at one position the last wins, which after the stable sort is the one given
        // last.
        if (!kept.empty() && entry.positionPpq - kept.back().positionPpq <= kPpqEpsilon)
            kept.back() = entry;
        else if (kept.empty() || !kept.back().implies(entry))
            kept.push_back(entry);
    }
    return kept;
}

std::vector<int> numberBars(const std::vector<MeterEntry>& entries, double origin)
{
    const auto barsUpTo = [&](std::size_t i) { return nearestBars(entries[i - 1], entries[i].positionPpq); };
    const auto home = meterIndexAt(entries, origin);

    std::vector<int> numbers(entries.size());
    // With 4/4 from 0 and the origin at 8, the entry gets 1 - 2 = -1, so that the bar two further
    // on is bar 1.
    numbers[home] = 1 - nearestBars(entries[home], origin);
    for (auto i = home + 1; i < entries.size(); ++i)
        numbers[i] = numbers[i - 1] + barsUpTo(i);
    for (auto i = home; i > 0; --i)
        numbers[i - 1] = numbers[i] - barsUpTo(i);
    return numbers;
}

} // namespace

bool isValidMeter(int numerator, int denominator) noexcept
{
    return numerator >= 1 && numerator <= 64 && denominator >= 1 && denominator <= 32 &&
           std::has_single_bit(static_cast<unsigned>(denominator));
}

bool MeterEntry::isValid() const noexcept
{
    return std::isfinite(positionPpq) && isValidMeter(numerator, denominator);
}

double MeterEntry::barsBefore(double ppq) const noexcept
{
    // The small addition keeps a position that rounding left just below a bar line from falling
    // into the bar before.
    return std::floor((ppq - positionPpq) / barLength() + kPpqEpsilon);
}

bool MeterEntry::isDownbeat(double ppq) const noexcept
{
    constexpr double toleranceBars = 1e-6;
    const double bars = (ppq - positionPpq) / barLength();
    return std::abs(bars - std::round(bars)) <= toleranceBars;
}

std::size_t meterIndexAt(std::span<const MeterEntry> entries, double ppq) noexcept
{
    const auto later = std::ranges::upper_bound(entries, ppq + kPpqEpsilon, {}, &MeterEntry::positionPpq);
    return later == entries.begin() ? 0 : static_cast<std::size_t>(later - entries.begin()) - 1;
}

std::shared_ptr<const HostMeterTable> HostMeterTable::build(std::vector<MeterEntry> entries, double origin)
{
    // Invalid entries go first: a NaN position would break the sort order, and a zero numerator or
    // denominator the division by the bar length.
    std::erase_if(entries, [](const MeterEntry& entry) { return !entry.isValid(); });
    std::ranges::stable_sort(entries, {}, &MeterEntry::positionPpq);

    auto table = std::make_shared<HostMeterTable>();
    table->origin = std::isfinite(origin) ? origin : 0.0;
    table->entries = withoutRedundancy(entries);
    if (table->entries.empty())
        table->entries.push_back({.positionPpq = table->origin});
    table->barNumbers = numberBars(table->entries, table->origin);
    return table;
}

BarPosition HostMeterTable::barAtPpq(double ppq) const noexcept
{
    const auto index = meterIndexAt(entries, ppq);
    const auto& entry = entries[index];
    const int bars = boundedBars(entry.barsBefore(ppq));
    const double start = entry.positionPpq + bars * entry.barLength();

    double length = entry.barLength();
    // With 4/4 from 0 and a change at 10, position 9 lies in the bar from 8, which is cut to 2
    // quarters. Bars before the first entry keep their full length.
    if (index + 1 < entries.size() && bars >= 0)
        length = std::clamp(entries[index + 1].positionPpq - start, kPpqEpsilon, length);
    return {barNumbers[index] + bars, start, length, entry.numerator, entry.denominator};
}

} // namespace bt6::midi
