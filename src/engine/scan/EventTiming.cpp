/*
 * Learns the timing error that the trigger's onsets share, and how far each sample departs from
 * it, from errors measured in frames. `addError` files an error under both; once the shared ones
 * agree, their median becomes `target`. `nextCorrection` walks `offset` towards it and adds the
 * sample's own departure.
 */
#include "engine/scan/EventTiming.h"

#include <cmath>

namespace bt6::engine {
namespace {

constexpr double largestErrorMs = 12.5;
constexpr double largestSpreadMs = 1.0;
constexpr double largestStepMs = 0.5;
constexpr double settledWithinMs = 0.1;
constexpr std::size_t leastErrors = 3;

auto sorted(auto values) noexcept
{
    std::ranges::sort(values);
    return values;
}

double medianOfSorted(std::span<const double> values) noexcept
{
    return 0.5 * (values[(values.size() - 1) / 2] + values[values.size() / 2]);
}

} // namespace

const EventTiming::Event* EventTiming::findEvent(std::int64_t position, int tolerance) const noexcept
{
    const auto found = std::ranges::find_if(
        recentEvents, [=](const Event& event) { return std::abs(event.position - position) <= tolerance; });
    return found != recentEvents.end() ? found : nullptr;
}

void EventTiming::addError(int sampleId, double error) noexcept
{
    error = std::clamp(error, -largestErrorMs * framesPerMs, largestErrorMs * framesPerMs);
    errors.pushDroppingOldest(error);
    // A new sample's entry lands at the old end, where `own` already points. When the list is
    // full, the error counts only towards the common part.
    if (auto* own = std::ranges::find(sampleErrors, sampleId, &SampleErrors::sampleId);
        own != sampleErrors.end() || sampleErrors.push({sampleId}))
        own->errors.pushDroppingOldest(error);

    if (errors.size() < leastErrors)
        return;
    const auto ranked = sorted(errors);
    // The spread between the quartiles decides, so a few outliers among eight errors do no harm;
    // with three errors it is the whole range.
    if (ranked[3 * ranked.size() / 4] - ranked[ranked.size() / 4] <= largestSpreadMs * framesPerMs) {
        target = medianOfSorted(ranked);
        tracking = true;
    }
}

double EventTiming::nextCorrection(int sampleId) noexcept
{
    const double largestStep = largestStepMs * framesPerMs;
    // Once settled, the offset rests until the target is half a millisecond away. From 0 to a
    // target of 1.2 ms it goes 0.5, 1.0, 1.2.
    if (tracking && (!settled || std::abs(target - offset) >= largestStep)) {
        offset += std::clamp(target - offset, -largestStep, largestStep);
        settled = std::abs(target - offset) <= settledWithinMs * framesPerMs;
    }
    return offset + sampleTimingOffset(sampleId);
}

double EventTiming::sampleTimingOffset(int sampleId) const noexcept
{
    const auto* own = std::ranges::find(sampleErrors, sampleId, &SampleErrors::sampleId);
    if (!tracking || own == sampleErrors.end() || own->errors.size() < leastErrors)
        return 0.0;
    return medianOfSorted(sorted(own->errors)) - target;
}

} // namespace bt6::engine
