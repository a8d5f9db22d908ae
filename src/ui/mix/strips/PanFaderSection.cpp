/*
 * Lays out and draws the foot of a channel strip: phase, pan, fader with meter, mute and solo. The
 * controls write to the host or to parameters by themselves, while the captions and the level
 * readout are painted by the section, which must repaint when the fader moves or the layout
 * changes. The meter stands apart from this and follows the animation clock.
 */
#include "ui/mix/strips/PanFaderSection.h"

#include "core/Utf8.h"
#include "ui/mix/strips/StripMetrics.h"
#include "ui/widgets/text/ValueText.h"

namespace bt6::ui::mix {
namespace {

using juce::Justification;

// Rounds before choosing the side, so 0.4 reads C rather than R0, and -12 reads L12.
juce::String formatPan(double pan)
{
    const auto steps = static_cast<int>(std::floor(pan + 0.5));
    return steps == 0 ? "C" : (steps < 0 ? "L" : "R") + juce::String(std::abs(steps));
}

} // namespace

MeterView::MeterView(StripHost& stripHost, int laneIndex) : TickedView(stripHost, laneIndex, "meter")
{
    setInterceptsMouseClicks(false, false);
    meter.accentLane = lane;
    addAndMakeVisible(meter);
    // Sets a first level at once instead of waiting for the clock. Called from the constructor,
    // this runs the class's own `vizTick`.
    vizTick(0.0);
}

// A reading of 0 shows as 0.08 and a reading of 1 as 0.96, so the meter keeps a stub at rest and
// stays short of the top. An unchanged level costs no repaint.
void MeterView::vizTick(double)
{
    constexpr float restingShare = 0.08f, travelShare = 0.88f;

    const float shown = restingShare + travelShare * host.laneMeter(lane);
    if (std::exchange(meter.level, shown) != shown)
        meter.repaint();
}

PanFaderSection::PhaseChip::PhaseChip(StripHost& stripHost, int laneIndex) : Button("Phase"), host(stripHost), lane(laneIndex)
{
    setTitle(host.laneName(lane) + " phase flip");
    setTooltip(core::utf8("Flips the replacement's polarity — alignment follows the flipped sample"));
    setMouseCursor(juce::MouseCursor::PointingHandCursor);
    onClick = [this] { host.togglePhase(lane); };
    refresh();
}

void PanFaderSection::PhaseChip::paintButton(juce::Graphics& g, bool highlighted, bool down)
{
    const bool flipped = getToggleState();
    auto area = getLocalBounds();
    // The chip takes the top 22 pixels, and `area` keeps the rest for the caption, 13 pixels at
    // the height of 35 that the section gives.
    const auto chip = area.removeFromTop(22).withSizeKeepingCentre(28, 22).toFloat();
    if (flipped)
        fillAndStroke(g, chip, Theme::cornerRadius, laneTint(lane, down ? 87 : 56), accentColour(lane));
    else
        fillAndStrokeThemed(g, chip, Theme::cornerRadius, down ? ThemeColour::raised : ThemeColour::well,
                            highlighted ? ThemeColour::outlineHover : ThemeColour::outline);

    // The slash spans a larger square than the ring, so its ends stick out on both sides.
    const auto slash = squareAround(chip.getCentre(), 12.0f);
    auto symbol = polyline({slash.getBottomLeft(), slash.getTopRight()});
    symbol.addEllipse(squareAround(chip.getCentre(), 9.0f));
    g.setColour(flipped ? accentColour(lane) : themeColour(highlighted ? ThemeColour::textStrong : ThemeColour::text));
    g.strokePath(symbol, roundStroke(1.5f));

    g.setColour(flipped ? accentColour(lane) : themeColour(ThemeColour::textMuted));
    g.setFont(makeFont(type::caps));
    g.drawText("PHASE", area, Justification::centred, false);
}

PanFaderSection::MsButton::MsButton(StripHost& host, int lane, const Role& buttonRole)
    : UndoableToggle(host, lane, host.laneName(lane) + " " + buttonRole.suffix, buttonRole.suffix, buttonRole.stepName),
      role(buttonRole)
{}

void PanFaderSection::MsButton::paintButton(juce::Graphics& g, bool highlighted, bool)
{
    const auto face = getLocalBounds().toFloat().reduced(1.0f);
    if (getToggleState()) {
        g.setColour(themeColour(role.litFill, 242));
        g.fillRoundedRectangle(face, cornerRadiusFor(face));
        g.setColour(themeColour(role.litText));
    } else {
        fillAndStrokeThemed(g, face, cornerRadiusFor(face), ThemeColour::raised,
                            highlighted ? ThemeColour::outlineHover : ThemeColour::outline);
        g.setColour(themeColour(highlighted ? ThemeColour::textStrong : ThemeColour::text));
    }
    // The letter scales with the button: a 26-pixel button has a face of 24 and a letter height of
    // about 13.9.
    g.setFont(makeFont(type::button).withHeight(0.58f * face.getHeight()));
    g.drawText(role.letter, getLocalBounds(), Justification::centred, false);

    // Drawn last to lie over the face, and only under the pointer, so other buttons show no badge.
    if (highlighted && isAllLanesGesture())
        paintAllLanesBadge(g, {face.getRight() - 9.0f, face.getY(), 9.0f, 9.0f});
}

PanFaderSection::PanFaderSection(StripHost& host, int lane)
    : TitledComponent(host.laneName(lane) + " pan and fader"), phase(host, lane),
      pan(host, lane, {.bipolar = true, .format = formatPan}, "pan", "Pan"), fader(host.laneName(lane) + " level"),
      meter(host, lane), mute(host, lane, {"M", "mute", "Mute", ThemeColour::warning, ThemeColour::plot}),
      solo(host, lane, {"S", "solo", "Solo", ThemeColour::accent, ThemeColour::textOnAccent})
{
    setNameAndTitle(pan, host.laneName(lane) + " pan");
    fader.setAccentLane(lane);
    fader.setUnit("dB");
    // The readout belongs to this section and not to the fader, so the fader's own repaint would
    // leave the old number standing.
    fader.onValueChange = [this] { repaint(readoutArea()); };
    // The attachment refers to `fader` and has to be destroyed before it.
    levelAttachment = bindToLaneParameter(fader, host, lane, "level", "Level");
    for (auto* child : std::initializer_list<Component*>{&phase, &pan, &fader, &meter, &mute, &solo})
        addAndMakeVisible(child);
}

// The section paints captions at places that the layout moves, so a new layout alone would leave
// them drawn where they were.
void PanFaderSection::setCompact(bool narrow)
{
    compact = narrow;
    resized();
    repaint();
}

// The phase chip in compact form, the pan knob, its caption and the button pair all centre on
// `middle - 5`: the knob runs from -26 to +16 and the buttons from -35 to +25. Keep that shared
// axis when changing a width.
void PanFaderSection::resized()
{
    const int middle = getWidth() / 2;
    auto area = getLocalBounds();

    phase.setBounds(compact ? middle - 29 : 2, compact ? 0 : 11, 48, 35);
    // Only the compact form gives the phase chip a row of its own, 35 pixels and a gap of 4.
    // Otherwise the chip stands at the left edge, beside the pan knob.
    area.removeFromTop(compact ? 39 : 0);

    const auto panBand = area.removeFromTop(57);
    pan.setBounds(middle - 26, panBand.getY() + 2, 42, 42);
    // The knob ends 44 pixels into the band and the caption starts at 45, so they do not touch.
    panCaptionArea = {middle - 35, panBand.getBottom() - 12, 60, 13};

    const int buttonY = area.removeFromBottom(32).getY() + 6;
    mute.setBounds(middle - 35, buttonY, 26, 26);
    solo.setBounds(middle - 1, buttonY, 26, 26);

    constexpr int readoutHeight = 29;
    // Leaves the space under the fader free for the readout and its caption, which `paint` draws
    // there.
    area.removeFromBottom(readoutHeight);
    placeFaderAndMeter(fader, meter, area);
}

void PanFaderSection::paint(juce::Graphics& g)
{
    paintText(g, "PAN", type::caps, ThemeColour::textMuted, panCaptionArea, Justification::centred);
    paintText(g, edit::formatOneDecimal(fader.getValue()) + " dB", type::noteStrong, ThemeColour::textStrong,
              readoutArea(), Justification::centred);
    // The caption starts 17 pixels below the top of the readout, so it moves along with
    // `readoutArea`.
    paintText(g, "MAIN", type::caps, ThemeColour::textMuted, readoutArea().translated(0, 17).withHeight(13),
              Justification::centred);
}

} // namespace bt6::ui::mix
