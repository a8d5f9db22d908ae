/*
 * Shows a lane's synth wave as a clickable picture next to two parameter knobs. The owner calls
 * refresh to bring the picture in line with the host: first whether it is shown at all, then which
 * wave it draws. The picture's visibility is the section's record of whether there is an editor,
 * and resized divides the width by it.
 */
#include "ui/mix/strips/SynthSection.h"

#include "ui/synthed/logic/GlyphPath.h"
#include "ui/widgets/theme/Paint.h"

namespace bt6::ui::mix {
namespace {

constexpr float glyphWidth = synthed::logic::glyphBoxWidth, glyphHeight = synthed::logic::glyphBoxHeight;

constexpr KnobStyle mixStyle{
    "MIX", "%", true, formatWhole,
    "MIX: the crossfade between this lane's SAMPLE layer and its SYNTH layer. 0 % = the sample alone (the synth is "
    "silent) · 50 % = both at half · 100 % = the synth alone (the sample layer is silent). Linear, so the two legs sum "
    "flat; double-click returns to 50 %. The same knob as the strip's MIX."};

constexpr KnobStyle morphStyle{
    "MORPH MIX", "%", false, formatWhole,
    "MORPH MIX: how far the sample is morphed toward the original drum’s tone. This is the same control as MIX on the "
    "morph pad in the synth editor — not the MIX beside it, which crossfades the sample and synth layers."};

} // namespace

SynthSection::GlyphChip::GlyphChip(StripHost& stripHost, int laneIndex)
    : Button("Wave glyph"), host(stripHost), lane(laneIndex), wave(host.synthWave(lane))
{
    setTitle(host.laneName(lane) + " wave glyph");
    setTooltip("Open the synth editor");
    setMouseCursor(juce::MouseCursor::PointingHandCursor);
    onClick = [this] { host.openSynthEditor(lane); };
}

void SynthSection::GlyphChip::refresh()
{
    // The exchange stores the new wave and returns the old one, so the chip repaints only when the
    // wave has changed.
    if (std::exchange(wave, host.synthWave(lane)) != host.synthWave(lane))
        repaint();
}

void SynthSection::GlyphChip::paintButton(juce::Graphics& g, bool, bool)
{
    const auto chip = getLocalBounds().toFloat();
    fillAndStrokeThemed(g, chip, cornerRadiusFor(chip), ThemeColour::well, ThemeColour::outline);

    const auto room = chip.reduced(5.0f);
    // The smaller ratio makes the whole glyph box fit without distortion. A chip of 34 by 24
    // leaves room for 24 by 14.
    const float scale = std::min(room.getWidth() / glyphWidth, room.getHeight() / glyphHeight);
    // The order matters: the box's centre moves to the origin, is scaled there, and then goes to
    // the chip's centre.
    const auto placement =
        juce::AffineTransform::translation(-glyphWidth / 2.0f, -glyphHeight / 2.0f).scaled(scale).translated(chip.getCentre());
    g.setColour(accentColour(lane));
    // The transform acts on the path's points and not on the stroke's thickness, so the thickness
    // is scaled by hand.
    g.strokePath(synthed::logic::waveGlyphPath(wave), roundStroke(1.8f * scale), placement);
}

SynthSection::SynthSection(StripHost& stripHost, int lane)
    : TitledComponent(stripHost.laneName(lane) + " synth"), host(stripHost), glyph(host, lane),
      mix(host, lane, mixStyle, "synth.level", "Synth mix"), morph(host, lane, morphStyle, "synth.morph", "Synth morph")
{
    addChildComponent(glyph);
    glyph.setVisible(host.hasSynthEditor());
    addAndMakeVisible(mix);
    addAndMakeVisible(morph);
}

void SynthSection::refresh()
{
    if (const bool shown = host.hasSynthEditor(); shown != glyph.isVisible()) {
        glyph.setVisible(shown);
        // A change of visibility does not lay the section out again, and the knobs have to give up
        // or take over the chip's room.
        resized();
    }
    glyph.refresh();
}

void SynthSection::resized()
{
    auto area = getLocalBounds();
    if (glyph.isVisible())
        glyph.setBounds(area.removeFromLeft(34).withSizeKeepingCentre(34, 24));
    // Halves what the chip leaves: 234 pixels give knobs of 100 each beside the chip, or 117 each
    // without it.
    mix.setBounds(area.removeFromLeft(area.getWidth() / 2));
    morph.setBounds(area);
}

} // namespace bt6::ui::mix
