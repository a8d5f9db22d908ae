#include "ui/mix/model/MixViewModel.h"

#include <utility>

namespace bt6::ui::mix {

void MixViewModel::setBackend(MixBackend* newBackend)
{
    applyAudition({});
    installedBackend = newBackend;
}

std::vector<int> MixViewModel::visibleLanes() const
{
    if (showsAllLanes())
        return {Lane::Kick, Lane::Snare, Lane::Hat, Lane::Toms, Lane::Ride, Lane::Crash};
    return {selectedLane};
}

template <typename Value>
void MixViewModel::show(Value& field, Value value)
{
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
    if (applyAudition(isLane(lane) && mode != AuditionMode::Off ? Audition{lane, mode} : Audition{}))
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
    backend().rescanFactoryIrs();
    if (backend().factoryIrs().empty())
        setIrStatus(lane, reverb::noFactoryIrsMessage);
    return irMenuEntries(irChoice(nearestLane(lane)));
}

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

} // namespace bt6::ui::mix
