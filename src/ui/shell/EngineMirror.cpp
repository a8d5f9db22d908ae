/*
 * Maps engine fields to one plugin parameter per lane and moves values both ways. The table
 * mirroredFields decides which fields take part; the ids, the watched parameters and forEachValue
 * all come from it, so a new row there reaches all of them. Reads take the raw parameter value,
 * while writes go through setAsGesture.
 */
#include "ui/shell/EngineMirror.h"

#include "params/Catalogue.h"
#include "ui/widgets/undo/ParamUndo.h"

namespace bt6::ui::shell {
namespace {

struct MirroredField {
    edit::EngineField field;
    const char* name;
    // Switches are written as exactly 0 or 1; other fields are converted through the parameter's
    // own range.
    bool isSwitch;
};

constexpr MirroredField mirroredFields[] = {
    {edit::EngineField::HandSwitching, "hand", true},    {edit::EngineField::RoundRobin, "rr", true},
    {edit::EngineField::Stealth, "stealth", true},       {edit::EngineField::DetectGauge, "det.gauge", true},
    {edit::EngineField::AlignMode, "align.mode", true},  {edit::EngineField::KitThreshold, "kit.threshold", false},
    {edit::EngineField::KitDetail, "kit.detail", false},
};

const MirroredField* findMirrored(edit::EngineField field)
{
    const auto found = std::ranges::find(mirroredFields, field, &MirroredField::field);
    return found == std::end(mirroredFields) ? nullptr : found;
}

juce::StringArray allMirroredIds()
{
    juce::StringArray ids;
    for (int lane = 0; lane < core::laneCount; ++lane)
        for (const auto& mirrored : mirroredFields)
            ids.add(EngineMirror::parameterId(mirrored.field, lane));
    return ids;
}

} // namespace

EngineMirror::EngineMirror(juce::AudioProcessorValueTreeState& parameters, std::function<void()> onChange)
    : apvts(parameters), watcher(parameters, allMirroredIds(), std::move(onChange))
{}

// Lanes out of range are clamped, so -1 gives lane 0's id. A field missing from the table gives an
// empty id.
juce::String EngineMirror::parameterId(edit::EngineField field, int lane)
{
    const auto* mirrored = findMirrored(field);
    return mirrored == nullptr ? "" : params::laneParamId(std::clamp(lane, 0, core::laneCount - 1), mirrored->name);
}

std::optional<float> EngineMirror::read(edit::EngineField field, int lane) const
{
    if (const auto* value = apvts.getRawParameterValue(parameterId(field, lane)))
        return value->load();
    return std::nullopt;
}

bool EngineMirror::write(edit::EngineField field, int lane, float value)
{
    const auto* mirrored = findMirrored(field);
    if (mirrored == nullptr)
        return field == edit::EngineField::Articulation;

    // Any switch value but 0 turns it on, so 0.5 is written as 1.
    if (auto* parameter = apvts.getParameter(parameterId(field, lane)))
        setAsGesture(*parameter, mirrored->isSwitch ? static_cast<float>(value != 0.0f) : parameter->convertTo0to1(value));
    return true;
}

// Skips a lane's field when its parameter does not exist.
void EngineMirror::forEachValue(const std::function<void(edit::EngineField, int, float)>& visit) const
{
    for (int lane = 0; lane < core::laneCount; ++lane)
        for (const auto& mirrored : mirroredFields)
            if (const auto value = read(mirrored.field, lane))
                visit(mirrored.field, lane, mirrored.isSwitch ? static_cast<float>(params::isOn(*value)) : *value);
}

} // namespace bt6::ui::shell
