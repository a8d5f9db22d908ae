/*
 * Builds the knobs for one kind of section from a table and lays them out in a grid. An entry with
 * a parameter suffix becomes a self-updating `ParameterKnob`; one without becomes a `SlotKnob`,
 * which is also listed apart so that `refresh` can reach it.
 */
#include "ui/mix/strips/KnobRow.h"

#include "ui/widgets/text/ValueText.h"
#include "ui/widgets/undo/MixSlots.h"

namespace bt6::ui::mix {
namespace {

// Short times keep a decimal: 4.2 shows its fraction, while 12.4 reads 12.
juce::String formatHold(double ms)
{
    return ms < 10.0 ? juce::String(edit::formatOneDecimal(ms)) : formatWhole(ms);
}

juce::String formatSigned(double value)
{
    return (value > 0.0 ? "+" : "") + formatWhole(value);
}

constexpr KnobStyle attackStyle{"ATTACK", "", true, formatSigned};
constexpr KnobStyle sustainStyle{"SUSTAIN", "", true, formatSigned};

struct KnobSpec {
    SectionKind section;
    KnobStyle style;
    const char* suffix = nullptr; ///< Of the parameter; without one the knob turns `slot`.
    int slot = 0;
};

// Knobs appear in the order of their entries here. An entry needs either a suffix or a slot, and
// the suffix wins.
constexpr KnobSpec knobSpecs[] = {
    {SectionKind::Gate, {"THRESH", "dB"}, "gate.thresh"},
    {SectionKind::Gate, {"ATTACK", "ms"}, "gate.attack"},
    {SectionKind::Gate, {"HOLD", "ms", false, formatHold}, "gate.hold"},
    {SectionKind::Gate, {"RELEASE", "ms"}, "gate.release"},
    {SectionKind::PreShaper, attackStyle, nullptr, widgets::preShaperAttackSlot},
    {SectionKind::PreShaper, sustainStyle, nullptr, widgets::preShaperSustainSlot},
    {SectionKind::Shaper, attackStyle, "shaper.attack"},
    {SectionKind::Shaper, sustainStyle, "shaper.sustain"},
    {SectionKind::Reverb, {"SIZE", "%"}, "verb.size"},
    {SectionKind::Reverb, {"PRE-DLY", "ms"}, "verb.predelay"},
    {SectionKind::Reverb, {"MIX", "%"}, "verb.mix"},
};

} // namespace

KnobRow::KnobRow(StripHost& host, int lane, SectionKind kind, std::optional<int> perRow)
    : TitledComponent(host.laneName(lane) + (kind == SectionKind::PreShaper ? " pre-trigger knobs" : " knobs"))
{
    for (const auto& [section, style, suffix, slot] : knobSpecs) {
        if (section != kind)
            continue;
        if (suffix != nullptr) {
            knobs.push_back(std::make_unique<ParameterKnob>(host, lane, style, suffix, style.label));
        } else {
            auto knob = std::make_unique<SlotKnob>(host, lane, style, slot, style.label);
            // The plain pointer must be taken before the move empties `knob`. `knobs` remains the
            // owner.
            slotKnobs.push_back(knob.get());
            knobs.push_back(std::move(knob));
        }
        addAndMakeVisible(*knobs.back());
    }
    // The kind must have entries in the table, because `resized` divides by this count.
    columns = perRow.value_or(static_cast<int>(knobs.size()));
}

void KnobRow::refresh()
{
    std::ranges::for_each(slotKnobs, &SlotKnob::refresh);
}

void KnobRow::resized()
{
    constexpr int rowGap = 6;

    // Rounds up, so four knobs in two columns give (4 + 1) / 2 = 2 rows. At a height of 118 each
    // is (118 - 6) / 2 = 56 high, and the knob with index 3 lands in column 1 at y = 62.
    const int rows = (static_cast<int>(knobs.size()) + columns - 1) / columns;
    const int width = getWidth() / columns, height = std::max((getHeight() - (rows - 1) * rowGap) / rows, 0);
    for (int index = 0; const auto& knob : knobs) {
        knob->setBounds(index % columns * width, index / columns * (height + rowGap), width, height);
        ++index;
    }
}

} // namespace bt6::ui::mix
