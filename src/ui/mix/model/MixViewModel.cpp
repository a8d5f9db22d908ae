/*
 * Keeps the page's selection, audition and status texts, and passes lane edits on to the current
 * backend. A change of lane, mode or stage first ends an audition that no longer fits, then calls
 * onChange, so listeners see a settled state. Audition changes reach the backend through
 * applyAudition alone, which drops repeats. The free functions at the end lay out a row and format
 * numbers.
 */
#include "ui/mix/model/MixViewModel.h"

#include <cmath>
#include <utility>

namespace bt6::ui::mix {

void MixViewModel::setBackend(MixBackend* newBackend)
{
    // Must come before the swap, so that the outgoing backend is the one told to stop. It must
    // therefore still be alive if an audition is running.
    applyAudition({});
    installedBackend = newBackend;
}

std::vector<int> MixViewModel::visibleLanes() const
{
    if (showsAllLanes())
        return {core::Lane::Kick, core::Lane::Snare, core::Lane::Hat,
                core::Lane::Toms, core::Lane::Ride,  core::Lane::Crash};
    return {selectedLane};
}

template <typename Value>
void MixViewModel::show(Value& field, Value value)
{
    // The exchange stores the new value and returns the old one, so an unchanged value causes
    // neither a backend call nor a notification.
    if (std::exchange(field, value) == value)
        return;
    revalidateAudition();
    notify();
}

void MixViewModel::setLane(int lane)
{
    show(selectedLane, nearestLane(lane));
}

void MixViewModel::setViewMode(params::InputMode mode)
{
    show(viewMode, mode);
}

void MixViewModel::setPreStage(bool pre)
{
    show(showsPreStage, pre);
}

AuditionMode MixViewModel::auditionMode(int lane) const noexcept
{
    return lane == audition.lane ? audition.mode : AuditionMode::Off;
}

void MixViewModel::setAudition(int lane, AuditionMode mode)
{
    // A bad lane or the mode Off becomes the default Audition, so "nothing auditioned" has a
    // single form that compares equal.
    if (applyAudition(core::isLane(lane) && mode != AuditionMode::Off ? Audition{lane, mode} : Audition{}))
        notify();
}

bool MixViewModel::applyAudition(Audition wanted)
{
    if (std::exchange(audition, wanted) == wanted)
        return false;
    backend().setAudition(audition.lane, audition.mode);
    return true;
}

void MixViewModel::revalidateAudition()
{
    // An audition survives only on the pre-trigger stage and while its lane is visible. With none
    // running, applyAudition finds nothing to change.
    if (!showsPreStage || !(showsAllLanes() || audition.lane == selectedLane))
        applyAudition({});
}

IrChoice MixViewModel::irChoice(int lane)
{
    const auto& source = backend();
    return {source.factoryIrs(), source.selectedIr(lane), source.userIrPath(lane), source.defaultIrIndex(lane)};
}

std::string MixViewModel::irLabel(int lane)
{
    lane = nearestLane(lane);
    return irStatus[lane].empty() ? irLabelFor(irChoice(lane)) : irStatus[lane];
}

std::vector<IrMenuEntry> MixViewModel::buildIrMenu(int lane)
{
    // The rescan comes first because irChoice holds a span over the backend's names, which must be
    // the fresh ones.
    backend().rescanFactoryIrs();
    if (backend().factoryIrs().empty())
        setIrStatus(lane, reverb::noFactoryIrsMessage);
    return irMenuEntries(irChoice(nearestLane(lane)));
}

// An empty text makes irLabel fall back to the response's name.
void MixViewModel::setIrStatus(int lane, std::string text)
{
    irStatus[nearestLane(lane)] = std::move(text);
    notify();
}

void MixViewModel::setLaneValue(int lane, int slot, float value)
{
    backend().setLaneValue(nearestLane(lane), slot,
                           std::clamp(value, widgets::mixParamMinimum(slot), widgets::mixParamMaximum(slot)));
    notify();
}

void MixViewModel::togglePhase(int lane)
{
    lane = nearestLane(lane);
    backend().setPhaseInverted(lane, !backend().phaseInverted(lane));
    notify();
}

void MixViewModel::notify() const
{
    if (onChange)
        onChange();
}

// For a total of 300 and widths 50, 60 and 70, the margins and three gaps leave 59. Each width
// gets 19 and the last also the remaining 2, giving 69, 79 and 91. An empty row counts as one
// entry of width 0.
std::array<int, 3> distributeRowWidths(int total, std::span<const int> widths)
{
    constexpr int gap = 7;
    constexpr int margins = 40;
    const auto count = widths.empty() ? std::size_t{1} : std::min<std::size_t>(widths.size(), 3);
    const auto widthAt = [&](std::size_t index) { return index < widths.size() ? widths[index] : 0; };

    int spare = total - margins;
    for (std::size_t index = 0; index < count; ++index)
        spare -= widthAt(index) + gap;

    std::array<int, 3> result{};
    const int share = spare > 0 ? spare / static_cast<int>(count) : 0;
    for (std::size_t index = 0; index < count; ++index)
        result[index] = widthAt(index) + share;
    if (spare > 0)
        result[count - 1] += spare - static_cast<int>(count) * share;
    return result;
}

std::string formatTenths(double value)
{
    const long long tenths = std::llround(value * 10.0);
    // Negating as unsigned is defined even for the lowest long long. The sign comes from the
    // rounded tenths, so -1.26 gives "-1.3" but no "-0.0" can appear.
    const auto magnitude = tenths < 0 ? -static_cast<unsigned long long>(tenths) : static_cast<unsigned long long>(tenths);
    return (tenths < 0 ? "-" : "") + std::to_string(magnitude / 10) + "." + std::to_string(magnitude % 10);
}

} // namespace bt6::ui::mix
