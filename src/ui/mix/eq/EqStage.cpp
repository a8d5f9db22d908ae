/*
 * Edits one EQ of a lane through the host's slots and keeps a copy of the bands with the filters
 * designed from it. An edit writes the changed fields between the start and the commit of a
 * gesture, then calls refresh(), which updates the copy and informs the listeners. Further calls
 * of refresh() bring in changes made elsewhere. The selection is kept here alone and has no slot
 * or undo step.
 */
#include "ui/mix/eq/EqStage.h"

#include "params/Catalogue.h"

namespace bt6::ui::mix {
namespace {

using dsp::EqBand;
using dsp::EqBandType;
using widgets::BandField;

constexpr BandField bandFields[] = {BandField::On, BandField::Type, BandField::Freq, BandField::Gain, BandField::Q};

// A new shelf starts at 0 dB and so is flat until its gain is moved; types without a case of their
// own take the other values from EqBand's defaults.
EqBand newBandOf(EqBandType type)
{
    constexpr float butterworthQ = 0.70710677f;
    switch (type) {
    case EqBandType::LowShelf: return {true, type, 100.0f, 0.0f, butterworthQ};
    case EqBandType::HighShelf: return {true, type, 8000.0f, 0.0f, butterworthQ};
    case EqBandType::LowCut: return {true, type, 80.0f, 0.0f, butterworthQ};
    case EqBandType::HighCut: return {true, type, 12000.0f, 0.0f, butterworthQ};
    default: return {true, type};
    }
}

float fieldOf(const EqBand& band, BandField field)
{
    switch (field) {
    case BandField::On: return band.on ? 1.0f : 0.0f;
    case BandField::Type: return static_cast<float>(band.type);
    case BandField::Freq: return band.freqHz;
    case BandField::Gain: return band.gainDb;
    default: return band.q;
    }
}

} // namespace

EqStage::EqStage(StripHost& stripHost, int laneIndex, bool preStage) : host(stripHost), lane(laneIndex), pre(preStage)
{
    refresh();
}

EqBand EqStage::readBand(int index) const
{
    const auto value = [&](BandField field) { return host.slotValue(lane, slotOf(index, field)); };
    // A slot holds a float, so the type is rounded and limited: 1.6 becomes 2, and 9 becomes
    // Notch. This keeps the cast and lookups in eqTypeNames within range.
    const int type = std::clamp(juce::roundToInt(value(BandField::Type)), 0, static_cast<int>(EqBandType::Notch));
    return {params::isOn(value(BandField::On)), static_cast<EqBandType>(type), value(BandField::Freq),
            value(BandField::Gain), value(BandField::Q)};
}

void EqStage::refresh()
{
    EqBands current;
    for (int index = 0; index < eqBandCount; ++index)
        current[index] = readBand(index);
    // The sample rate counts too, since the coefficients depend on it. A new rate leads to a new
    // design even when no band has changed.
    if (current == bands && sampleRate == host.sampleRate())
        return;

    bands = current;
    sampleRate = host.sampleRate();
    filters.design(bands, sampleRate);
    // Comes last, because listeners may read band() and response() at once.
    notify();
}

std::optional<int> EqStage::firstFreeBand() const
{
    for (int index = 0; index < eqBandCount; ++index)
        if (!band(index).on)
            return index;
    return std::nullopt;
}

void EqStage::selectBand(std::optional<int> index)
{
    if (std::exchange(selected, index) != index)
        notify();
}

void EqStage::addBand(EqBandType type)
{
    add(newBandOf(type));
}

void EqStage::addBell(float hz, float gainDb)
{
    add({true, EqBandType::Bell, hz, gainDb});
}

void EqStage::add(const EqBand& added)
{
    if (const auto index = firstFreeBand()) {
        change(*index, added, "EQ band add");
        selectBand(index);
    }
}

void EqStage::removeBand(int index)
{
    // The slots go back to their defaults, but switched off, so firstFreeBand() can hand the band
    // out again.
    auto removed = dsp::defaultEqBands[index];
    removed.on = false;
    change(index, removed, "EQ band remove");
    selectBand(std::nullopt);
}

void EqStage::resetBand(int index)
{
    change(index, dsp::defaultEqBands[index], "EQ band reset");
    // setBand() has refreshed the copy by now, so this sees whether the default leaves the band
    // off.
    if (!band(index).on)
        selectBand(std::nullopt);
}

void EqStage::setBandType(int index, EqBandType type)
{
    auto changed = readBand(index);
    changed.type = type;
    change(index, changed, "EQ band type");
}

void EqStage::scaleQ(int index, float octaves)
{
    auto changed = readBand(index);
    changed.q *= std::exp2(octaves);
    change(index, changed, "EQ band Q");
}

void EqStage::change(int index, const EqBand& changed, const juce::String& stepName)
{
    beginBandGesture(index);
    setBand(index, changed);
    host.commitPreFxGesture(stepName, false);
}

void EqStage::beginBandGesture(int index)
{
    // The five slots belong to the gesture from the start, as a drag may come to change frequency,
    // gain or Q.
    std::vector<int> slots;
    for (const auto field : bandFields)
        slots.push_back(slotOf(index, field));
    host.beginPreFxGesture(lane, slots);
}

void EqStage::setBand(int index, const EqBand& wanted)
{
    const auto current = readBand(index);
    const auto write = [&](BandField field) {
        const int slot = slotOf(index, field);
        // Fields that stay the same are not written, so a change of type sets one slot.
        if (const float value = fieldOf(wanted, field); value != fieldOf(current, field))
            host.setSlotValue(lane, slot,
                              std::clamp(value, widgets::mixParamMinimum(slot), widgets::mixParamMaximum(slot)));
    };

    // A band is switched on last, so that the engine never plays it with the values that it had while off.
    for (const auto field : {BandField::Type, BandField::Freq, BandField::Gain, BandField::Q, BandField::On})
        write(field);
    // Brings the copy up to date now instead of at the next tick, since callers such as
    // resetBand() read it straight away.
    refresh();
}

void EqStage::notify() const
{
    for (const auto& listener : listeners)
        listener();
}

void addEqTypeItems(juce::PopupMenu& menu, juce::Component& owner, std::optional<EqBandType> ticked,
                    const std::function<void(EqBandType)>& onPick)
{
    for (int index = 0; const auto& names : eqTypeNames) {
        const auto type = static_cast<EqBandType>(index++);
        menu.addItem(names.menu, true, ticked == type, [alive = juce::Component::SafePointer(&owner), onPick, type] {
            if (alive != nullptr)
                onPick(type);
        });
    }
}

} // namespace bt6::ui::mix
