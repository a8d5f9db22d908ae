#include "ui/widgets/undo/MixSlots.h"

#include "params/Catalogue.h"

namespace bt6::ui::widgets {
namespace {

constexpr const char* preStageNames[] = {"preeq.on", "preshaper.on", "preshaper.attack", "preshaper.sustain"};
constexpr const char* fieldNames[bandFieldCount] = {"on", "type", "freq", "gain", "q"};

/// The two stages' bands have the same ranges and defaults. Only the pre-trigger stage has a plain row for each.
params::ParamSpec specOf(int slot)
{
    const bool postStage = slot >= firstPostBandSlot && slot < mixSlotCount;
    const auto name = mixSlotParamName(postStage ? slot - (firstPostBandSlot - firstPreBandSlot) : slot);
    const auto* spec = params::findParamSpec(params::laneParamId(core::Lane::Kick, name));
    return spec != nullptr ? *spec : params::ParamSpec();
}

} // namespace

std::string mixSlotParamName(int slot)
{
    // Saved sessions know these four by their names in the three-band EQ.
    switch (slot) {
    case mixBandSlot(false, 0, BandField::Gain): return "eq.low";
    case mixBandSlot(false, 1, BandField::Freq): return "eq.freq";
    case mixBandSlot(false, 1, BandField::Gain): return "eq.mid";
    case mixBandSlot(false, 2, BandField::Gain): return "eq.high";
    default: break;
    }

    if (slot < 0 || slot >= mixSlotCount)
        return {};
    if (slot < firstPreBandSlot)
        return preStageNames[slot];

    const bool preStage = slot < firstPostBandSlot;
    const int index = slot - (preStage ? firstPreBandSlot : firstPostBandSlot);
    return (preStage ? "eq.pre.b" : "eq.post.b") + std::to_string(index / bandFieldCount + 1) + "." +
           fieldNames[index % bandFieldCount];
}

float mixParamMinimum(int slot)
{
    return specOf(slot).minValue;
}

float mixParamMaximum(int slot)
{
    return specOf(slot).maxValue;
}

float mixBandDefault(int band, BandField field)
{
    return specOf(mixBandSlot(true, band, field)).defaultValue;
}

} // namespace bt6::ui::widgets
