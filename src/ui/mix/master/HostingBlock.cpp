/*
 * Draws and runs the panel through which the master strip switches a hosted plug-in on, picks it,
 * opens its editor and crossfades to it. show() takes a copy of the master state, which sets the
 * enabled buttons and what paint() draws. resized() fixes the plug-in box and the crossfade row,
 * and both painting and mouse handling work from those rectangles. The switch and the crossfade
 * act on parameters with undo, while the other actions go out through callbacks.
 */
#include "ui/mix/master/HostingBlock.h"

#include "core/Utf8.h"
#include "ui/widgets/theme/Glyphs.h"
#include "ui/widgets/theme/Paint.h"
#include "ui/widgets/undo/SliderGestures.h"

namespace bt6::ui::mix {
namespace {

using juce::Justification;

constexpr const char* crossfadeId = "master.xfade";
constexpr const char* drumsLabel = "BRONTAL";
constexpr const char* pluginLabel = "PLUGIN";

void paintMixerIcon(juce::Graphics& g, juce::Point<float> centre)
{
    for (const auto offset : {juce::Point(-3.5f, 1.6f), {0.0f, -2.4f}, {3.5f, 2.4f}}) {
        const auto handle = centre + offset;
        g.drawLine(handle.x, centre.y - 4.8f, handle.x, centre.y + 4.8f, 1.3f);
        g.drawLine(handle.x - 1.3f, handle.y, handle.x + 1.3f, handle.y, 2.0f);
    }
}

void paintPowerIcon(juce::Graphics& g, juce::Point<float> centre, float radius)
{
    juce::Path ring;
    // JUCE measures these angles clockwise from the top, in radians. The arc runs from about 39.6
    // to 320.4 degrees, which leaves a gap centred on the top for the upright bar.
    ring.addCentredArc(centre.x, centre.y + 0.08f * radius, radius, radius, 0.0f, 0.691150f, 5.592035f, true);
    g.strokePath(ring, roundStroke(1.6f));
    g.drawLine(centre.x, centre.y - 1.05f * radius, centre.x, centre.y + 0.15f * radius, 1.6f);
}

} // namespace

void drawLabelledPanel(juce::Graphics& g, juce::Rectangle<int> box, const juce::String& heading, bool muted)
{
    fillAndStrokeThemed(g, box.toFloat(), cornerRadiusFor(box.toFloat()), ThemeColour::backgroundAlt, ThemeColour::divider);
    paintText(g, heading, type::section, muted ? ThemeColour::textMuted : ThemeColour::accent,
              box.reduced(8, 7).withHeight(16));
}

HostingBlock::SqButton::SqButton(const juce::String& name, Kind iconKind) : Button(name), kind(iconKind)
{
    setTitle(name);
    setTooltip(name);
}

void HostingBlock::SqButton::paintButton(juce::Graphics& g, bool highlighted, bool)
{
    const ScopedDisabledLayer layer(g, *this);
    const bool power = kind == Kind::Power;
    const auto accent = power ? ThemeColour::warning : ThemeColour::accent;
    const auto face = getLocalBounds().toFloat();

    // The toggled look takes precedence over hovering, which changes just the outline of a button
    // that is off.
    if (getToggleState())
        fillAndStroke(g, face, cornerRadiusFor(face), power ? themeColour(accent, 0x29) : themeColour(ThemeColour::accentWash),
                      themeColour(accent));
    else
        fillAndStrokeThemed(g, face, cornerRadiusFor(face), ThemeColour::raised,
                            highlighted ? ThemeColour::outlineHover : ThemeColour::outline);

    g.setColour(themeColour(getToggleState() ? accent : ThemeColour::textMuted));
    power ? paintPowerIcon(g, face.getCentre(), 0.27f * face.getHeight()) : paintMixerIcon(g, face.getCentre());
}

HostingBlock::HostingBlock(juce::AudioProcessorValueTreeState& parameters, shell::ParamUndo& pageUndo)
    : TitledComponent("Plugin hosting"), apvts(parameters), undo(pageUndo), crossfadeBinding(apvts, crossfadeId, crossfade)
{
    outputMixButton.onClick = [this] { juce::NullCheckedInvocation::invoke(onOpenOutputMix); };
    // The binding moves the parameter; this adds the undo steps for the slider's gestures under
    // the same parameter id.
    shell::captureSliderGestures(crossfade, &undo, juce::String(crossfadeId), "Master crossfade");
    addAndMakeVisible(hostingButton);
    addAndMakeVisible(outputMixButton);
    addAndMakeVisible(crossfade);
}

void HostingBlock::show(const MasterState& newState)
{
    state = newState;
    // Binds the switch once, the first time that the host is ready. If the host is no longer ready
    // later, the binding stays and the button is merely disabled.
    if (state.hostReady && !hostingBinding)
        hostingBinding.emplace(apvts, "master.plugin.on", hostingButton, &undo, "Plugin on/off");
    hostingButton.setEnabled(state.hostReady);
    outputMixButton.setEnabled(state.pluginLoaded);
    repaint();
}

void HostingBlock::resized()
{
    constexpr int buttonSide = 26, buttonGap = 5, labelGap = 9;
    const auto content = getLocalBounds().reduced(8, 0);

    auto row = content.withY(29).withHeight(buttonSide);
    for (auto* button : {&hostingButton, &outputMixButton}) {
        button->setBounds(row.removeFromLeft(buttonSide));
        row.removeFromLeft(buttonGap);
    }
    // The box gets what the buttons leave: in a block 200 wide the content is 184, two buttons
    // with their gaps take 62, and 122 remain. arrowZone() is cut from this box.
    pluginBox = row;

    crossfadeRow = content.withY(61).withHeight(20);
    auto track = crossfadeRow;
    track.removeFromLeft(textWidthCeil(drumsLabel, type::caps) + labelGap);
    track.removeFromRight(textWidthCeil(pluginLabel, type::caps) + labelGap);
    // Long labels can use up the row, so the slider keeps at least one pixel more than the width
    // of its thumb.
    crossfade.setBounds(track.withWidth(std::max(track.getWidth(), 2 * widgets::B6HSlider::thumbRadius + 1)));
}

void HostingBlock::setHover(bool onArrow)
{
    // Mouse moves arrive in quick succession; the box is repainted when the hover state changes
    // and not for every move.
    if (std::exchange(hover, onArrow) != onArrow)
        repaint(pluginBox);
}

void HostingBlock::mouseUp(const juce::MouseEvent& event)
{
    // The point of release decides: on the arrow it opens the editor, elsewhere in the box it
    // picks a plug-in. In an empty box isOnArrow() is false, so the whole box picks. A callback
    // that is not set does nothing.
    if (pluginBox.contains(event.getPosition()))
        juce::NullCheckedInvocation::invoke(isOnArrow(event.getPosition()) ? onOpenPluginEditor : onPickPlugin);
}

void HostingBlock::paint(juce::Graphics& g)
{
    drawLabelledPanel(g, getLocalBounds(), core::utf8(state.hostingTitle), !state.pluginOn);
    state.empty ? paintEmptyBox(g) : paintPluginBox(g);
    paintText(g, drumsLabel, type::caps, ThemeColour::textMuted, crossfadeRow);
    paintText(g, pluginLabel, type::caps, ThemeColour::textMuted, crossfadeRow, Justification::centredRight);
}

void HostingBlock::paintEmptyBox(juce::Graphics& g) const
{
    constexpr float dashes[] = {3.0f, 3.0f};
    const auto box = pluginBox.toFloat();
    g.setColour(themeColour(ThemeColour::well));
    g.fillRoundedRectangle(box, cornerRadiusFor(box));

    juce::Path outline, dashed;
    // Moved in by half the line's width, so that the one-pixel outline stays within the box.
    outline.addRoundedRectangle(box.reduced(0.5f), cornerRadiusFor(box));
    // The dashes, 3 on and 3 off, come out as closed shapes, hence fillPath() below instead of a
    // stroke.
    juce::PathStrokeType(1.0f).createDashedStroke(dashed, outline, dashes, std::size(dashes));
    g.setColour(themeColour(ThemeColour::divider));
    g.fillPath(dashed);
    paintText(g, core::utf8(state.pluginName), type::chip, ThemeColour::textMuted, pluginBox, Justification::centred);
}

void HostingBlock::paintPluginBox(juce::Graphics& g) const
{
    const auto box = pluginBox.toFloat();
    fillAndStrokeThemed(g, box, cornerRadiusFor(box), ThemeColour::well, ThemeColour::divider);
    g.setColour(themeColour(state.statusFlag ? ThemeColour::danger : ThemeColour::positive));
    g.fillEllipse(box.getX() + 9.0f, box.getCentreY() - 2.5f, 5.0f, 5.0f);
    // Clears the status dot, which ends 14 pixels in, and the 30 pixels on the right from which
    // arrowZone() is cut. A longer name ends in an ellipsis.
    paintText(g, core::utf8(state.pluginName), type::chip, ThemeColour::textStrong,
              pluginBox.withTrimmedLeft(20).withTrimmedRight(30), Justification::centredLeft, Overflow::Ellipsis);
    g.setColour(themeColour(hover ? ThemeColour::textStrong : ThemeColour::text));
    g.fillPath(glyphPath(GlyphKind::copy, arrowZone().toFloat(), type::body.size));
}

} // namespace bt6::ui::mix
