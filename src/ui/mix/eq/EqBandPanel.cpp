/*
 * Edits the selected EQ band through a type chip and three knobs. The knobs are built once and
 * `refresh` points them at the slots of whichever band is editable, so a change of selection needs
 * no new controls. A knob's write is followed by a refresh of the stage, and the stage's band
 * listener in turn updates the panel. With no editable band the controls are disabled and the
 * knobs stay on the slots they last showed.
 */
#include "ui/mix/eq/EqBandPanel.h"

#include "ui/widgets/services/EditorRoot.h"
#include "ui/widgets/text/ValueText.h"
#include "ui/widgets/theme/DropChevron.h"

namespace bt6::ui::mix {
namespace {

using widgets::BandField;

/// A double-click on a knob returns to this band's values, whichever is selected.
constexpr int bellBand = 1;
constexpr int fullCaptionHeight = 14;

juce::String formatKilohertz(double hz)
{
    // Shortens values from 1000 up: 1500 reads as 1.5k, while 440 stays a whole number.
    return hz >= 1000.0 ? juce::String(edit::formatOneDecimal(hz / 1000.0) + "k") : formatWhole(hz);
}

constexpr KnobStyle freqStyle{"FREQ", "Hz", false, formatKilohertz};
constexpr KnobStyle gainStyle{"GAIN", "dB", true, [](double db) { return juce::String(edit::formatOneDecimal(db)); }};
constexpr KnobStyle qStyle{"Q", "", false, [](double q) { return juce::String(edit::formatFixed(q, 2)); }};

SlotKnob makeKnob(EqStage& stage, const KnobStyle& style, BandField field)
{
    // Each knob starts on the bell band's slot, which settles the values a double-click returns
    // to; `showSlot` moves it to another band later.
    return {stage.host, stage.lane, style, stage.slotOf(bellBand, field), "EQ band " + juce::String(style.label)};
}

} // namespace

EqBandPanel::TypeChip::TypeChip(EqStage& eqStage) : Button({}), stage(eqStage)
{
    setNameAndTitle(*this, "EQ band type");
    setTooltip("The selected band's filter type");
    onClick = [this] { showMenu(); };
}

int EqBandPanel::TypeChip::preferredWidth()
{
    // Measured on the first call and kept, as the names are fixed and layout asks for this width
    // again and again.
    static const int widestName = [] {
        int widest = 0;
        for (const auto& names : eqTypeNames)
            widest = std::max(widest, textWidthCeil(names.brief, type::chip));
        return widest;
    }();
    return widestName + 24;
}

dsp::EqBandType EqBandPanel::TypeChip::shownType() const
{
    const auto band = stage.editableBand();
    // Without an editable band the chip still needs a name to draw, so it shows the bell type.
    return band ? stage.band(*band).type : dsp::EqBandType::Bell;
}

void EqBandPanel::TypeChip::paintButton(juce::Graphics& g, bool highlighted, bool)
{
    constexpr int leastWidthForRowName = 64;

    const auto chip = getLocalBounds().toFloat();
    fillAndStrokeThemed(g, chip, cornerRadiusFor(chip), ThemeColour::well,
                        highlighted && isEnabled() ? ThemeColour::outlineHover : ThemeColour::outline);
    const auto chevronWidth = static_cast<int>(widgets::drawDropChevron(g, chip));
    const auto& names = namesOf(shownType());
    paintText(g, getWidth() < leastWidthForRowName ? names.brief : names.row, type::chip, ThemeColour::textStrong,
              getLocalBounds().reduced(5, 0).withTrimmedRight(chevronWidth));
}

void EqBandPanel::TypeChip::showMenu()
{
    juce::PopupMenu menu;
    addEqTypeItems(menu, *this, shownType(), [this](auto type) {
        // The menu is asynchronous, so the band is looked up when a type is picked. The choice
        // goes to the band that is editable then, or nowhere if there is none.
        if (const auto band = stage.editableBand())
            stage.setBandType(*band, type);
    });
    menu.showMenuAsync(edit::menuOptionsFor(*this));
}

EqBandPanel::EqBandPanel(EqStage& eqStage)
    : TitledComponent(eqStage.host.laneName(eqStage.lane) + (eqStage.pre ? " pre EQ band panel" : " EQ band panel")),
      stage(eqStage), freq(makeKnob(stage, freqStyle, BandField::Freq)),
      gain(makeKnob(stage, gainStyle, BandField::Gain)), q(makeKnob(stage, qStyle, BandField::Q))
{
    addAndMakeVisible(typeChip);
    for (auto* knob : {&freq, &gain, &q}) {
        // The knobs are built on the host and a slot, not on the stage, so the stage has to be
        // told after a write.
        knob->onWritten = [this] { stage.refresh(); };
        addAndMakeVisible(*knob);
    }
    // Puts 1 kHz, and below it a Q of 1, at the middle of the knob's travel, which gives the low
    // values more room than an even scale would.
    freq.setSkewFactorFromMidPoint(1000.0);
    q.setSkewFactorFromMidPoint(1.0);
    stage.addBandListener([this] { refresh(); });
    refresh();
}

void EqBandPanel::refresh()
{
    const auto band = stage.editableBand();
    if (band) {
        freq.showSlot(stage.slotOf(*band, BandField::Freq));
        gain.showSlot(stage.slotOf(*band, BandField::Gain));
        q.showSlot(stage.slotOf(*band, BandField::Q));
    }
    freq.setEnabled(band.has_value());
    // The test for a band comes first, since an empty optional must not be read. Types without a
    // gain leave this knob disabled.
    gain.setEnabled(band && hasGain(stage.band(*band).type));
    q.setEnabled(band.has_value());
    typeChip.setEnabled(band.has_value());
    typeChip.setAlpha(band ? 1.0f : 0.45f);
    typeChip.repaint();
}

void EqBandPanel::resized()
{
    auto area = getLocalBounds();
    // A quarter of the width, but never too narrow for the widest type name.
    const int chipColumnWidth = std::max(getWidth() / 4, TypeChip::preferredWidth() + 4);
    auto chipColumn = area.removeFromLeft(chipColumnWidth);
    captionArea = chipColumn.removeFromBottom(getHeight() < 44 ? 10 : fullCaptionHeight);
    // Half the height above the caption, held between 16 and 26: a panel 60 high leaves 46 and
    // gives 23, one 40 high leaves 30 and gives 16.
    typeChip.setBounds(chipColumn.withSizeKeepingCentre(std::max(chipColumnWidth - 4, 36),
                                                        std::clamp(chipColumn.getHeight() / 2, 16, 26)));

    const int knobWidth = area.getWidth() / 3;
    freq.setBounds(area.removeFromLeft(knobWidth));
    gain.setBounds(area.removeFromLeft(knobWidth));
    // The last knob takes what the division by 3 leaves over: 302 pixels are shared as 100, 100
    // and 102.
    q.setBounds(area);
}

void EqBandPanel::paint(juce::Graphics& g)
{
    // A copy, so the smaller size for a low panel does not alter the shared style.
    auto style = type::caps;
    if (captionArea.getHeight() < fullCaptionHeight)
        style.size = 9.635294f;
    paintText(g, "TYPE", style, ThemeColour::textMuted, captionArea, juce::Justification::centred);
}

} // namespace bt6::ui::mix
