/*
 * Folds the blocks that a host plays into a sorted list of meter changes. An update turns the
 * block into one entry, leaves the list alone if it already says the same over the whole block,
 * and otherwise replaces what lies inside the block. What was stored beyond the block resumes on a
 * bar line. Look-ups of the meter in force index into the list, so the methods here test for an
 * empty one first.
 */
#include "midi/time/LiveMeter.h"

#include <optional>

namespace bt6::midi {
namespace {

constexpr std::size_t mostEntries = 4096;
constexpr double contradictionPpq = 1e-4;
constexpr double barLineTolerancePpq = 1e-6;

MeterEntry meterOf(const HostBlockSpan& span)
{
    return {span.barStartPpq, span.numerator, span.denominator};
}

bool isAt(const MeterEntry& entry, double ppq)
{
    return std::abs(entry.positionPpq - ppq) <= kPpqEpsilon;
}

/// The host's bar start is that of the bar in which the span starts.
bool hasUsableBarStart(const HostBlockSpan& span)
{
    const double intoBar = span.startPpq - span.barStartPpq;
    return intoBar >= -barLineTolerancePpq && intoBar < meterOf(span).barLength() + barLineTolerancePpq;
}

} // namespace

bool LiveMeter::isFull() const noexcept
{
    return sorted.size() >= mostEntries;
}

bool LiveMeter::contradicts(const HostBlockSpan& span) const noexcept
{
    if (sorted.empty())
        return false;
    const auto& stored = inForceAt(span.startPpq);
    return !stored.hasMeterOf(meterOf(span)) ||
           std::abs(span.barStartPpq - stored.barStartAt(span.startPpq)) > contradictionPpq;
}

LiveMeter::Update LiveMeter::update(const HostBlockSpan& span)
{
    auto entry = meterOf(span);
    if (!hasUsableBarStart(span)) {
        const auto grid = sorted.empty() ? MeterEntry{0.0, span.numerator, span.denominator} : inForceAt(span.startPpq);
        if (!sorted.empty() && grid.hasMeterOf(entry))
            return Update::Unchanged;
        entry.positionPpq = grid.barStartAt(span.startPpq);
    }

    const double endPpq = span.ppqAt(span.startSample + span.length());
    if (holdsUntil(entry, endPpq))
        return Update::Unchanged;
    if (isFull())
        return Update::Full;
    replace(entry, endPpq);
    return Update::Changed;
}

bool LiveMeter::holdsUntil(const MeterEntry& entry, double endPpq) const noexcept
{
    if (sorted.empty() || !inForceAt(entry.positionPpq).implies(entry))
        return false;
    const auto later = std::ranges::upper_bound(sorted, entry.positionPpq + kPpqEpsilon, {}, &MeterEntry::positionPpq);
    return later == sorted.end() || later->positionPpq >= endPpq;
}

/// The meter in force, from its first bar line at or after `ppq`.
MeterEntry LiveMeter::resumptionAt(double ppq) const noexcept
{
    auto entry = inForceAt(ppq);
    entry.positionPpq = entry.barStartAt(ppq);
    // With 4/4 from 0, a `ppq` of 10 lies in the bar from 8 and resumes at 12, while 8 itself
    // resumes at 8.
    if (ppq - entry.positionPpq > barLineTolerancePpq)
        entry.positionPpq += entry.barLength();
    return entry;
}

void LiveMeter::replace(const MeterEntry& entry, double endPpq)
{
    std::optional<MeterEntry> resumption;
    // Read before the erasure below, which may remove the entry that has to resume. With nothing
    // stored from the end on, the new entry stays open-ended.
    if (!sorted.empty() && sorted.back().positionPpq >= endPpq - kPpqEpsilon)
        resumption = resumptionAt(endPpq);

    // The old entry at the same position must go as well, since `insert` would keep it and drop
    // the new one.
    std::erase_if(sorted, [&](const MeterEntry& old) {
        return isAt(old, entry.positionPpq) ||
               (old.positionPpq > entry.positionPpq && old.positionPpq < endPpq - kPpqEpsilon);
    });
    insert(entry);
    if (resumption)
        insert(*resumption);

    // After 4/4 at 0, a 4/4 at 8 is dropped, but one at 6 stays because it shifts the bar lines.
    std::vector<MeterEntry> compact;
    for (const auto& candidate : sorted)
        if (compact.empty() || !compact.back().implies(candidate))
            compact.push_back(candidate);
    sorted = std::move(compact);
}

/// An entry that already stands at that position stays.
void LiveMeter::insert(const MeterEntry& entry)
{
    const auto at = std::ranges::lower_bound(sorted, entry.positionPpq - kPpqEpsilon, {}, &MeterEntry::positionPpq);
    if (at == sorted.end() || !isAt(*at, entry.positionPpq))
        sorted.insert(at, entry);
}

} // namespace bt6::midi
