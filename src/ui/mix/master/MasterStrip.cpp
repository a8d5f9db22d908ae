/*
 * Lays out and paints the master channel: an output panel with a trace, the hosting panel, and a
 * level fader with its meter. refresh() fetches the master state from the model's backend and
 * hands it on to the hosting panel; it runs at construction and when the plug-in switch changes.
 * followFeed() handles the moving parts, level and trace, and repaints just what has changed.
 */
#include "ui/mix/master/MasterStrip.h"

#include "core/Utf8.h"
#include "ui/mix/model/MixViewModel.h"
#include "ui/mix/scopes/PlotPaint.h"
#include "ui/mix/strips/StripMetrics.h"
#include "ui/widgets/undo/SliderGestures.h"

namespace bt6::ui::mix {
namespace {

constexpr const char* levelId = "master.level";

} // namespace

MasterStrip::MasterStrip(juce::AudioProcessorValueTreeState& apvts, MixViewModel& viewModel, const MixVizFeed& vizFeed,
                         shell::ParamUndo& undo)
    : TitledComponent("Master strip"), hosting(apvts, undo), model(viewModel), feed(vizFeed),
      levelBinding(apvts, levelId, levelFader), hostingWatcher(apvts, {"master.plugin.on"}, [this] { refresh(); })
{
    levelFader.setDefaultValue(0.0);
    levelFader.setUnit("dB");
    // The strip paints the level as text in the hotspot's place, so a moved fader has to repaint
    // that area.
    levelFader.onValueChange = [this] { repaint(levelHotspot.getBounds()); };
    shell::captureSliderGestures(levelFader, &undo, juce::String(levelId), "Master level");
    levelHotspot.attach(levelFader, "Master level");
    for (auto* child : std::initializer_list<Component*>{&hosting, &levelFader, &levelHotspot, &meter})
        addAndMakeVisible(child);
    refresh();
}

void MasterStrip::refresh()
{
    state = model.backend().masterState();
    hosting.show(state);
    repaint();
}

void MasterStrip::followFeed()
{
    const float level = feed.meters().master;
    if (std::exchange(meter.level, level) != level)
        meter.repaint();
    if (traceSnapshot.update(std::array{&feed.masterTrace()}, feed.scopeWindow(), true))
        repaint(traceArea());
}

void MasterStrip::setCompact(bool wide)
{
    compact = wide;
    // Called directly because the strip's bounds may stay the same, in which case JUCE would not
    // lay it out again.
    resized();
    repaint();
}

void MasterStrip::resized()
{
    constexpr int leastOutputHeight = 91, faderBlockHeight = 171, compactFaderTop = 132;

    auto panels = stripInterior(getLocalBounds()).withTrimmedTop(stripTitleHeight + panelGap);
    auto column = compact ? panels.removeFromRight(compactFaderColumnWidth).withTop(compactFaderTop)
                          : panels.removeFromBottom(faderBlockHeight);
    compact ? panels.removeFromRight(panelGap) : panels.removeFromBottom(panelGap);

    // The panel shows if a pick callback is set, so the owner must set it before this layout runs.
    // Without it, the output box takes the room.
    hosting.setVisible(hosting.onPickPlugin != nullptr);
    const int hostingRoom = hosting.isVisible() ? HostingBlock::height + panelGap : 0;
    // In the tall layout the output box keeps at least 91 pixels, even if that pushes the hosting
    // panel further down.
    outputBox = panels.withHeight(std::max(panels.getHeight() - hostingRoom, compact ? 0 : leastOutputHeight));
    hosting.setBounds(outputBox.withY(outputBox.getBottom() + panelGap).withHeight(HostingBlock::height));

    // Works upwards from the bottom: 25 for the label and 36 for the level text, which leaves 171
    // - 61 = 110 for fader and meter in the tall layout.
    outputLabel = column.removeFromBottom(25).withHeight(24);
    levelHotspot.setBounds(column.removeFromBottom(36).withHeight(16));
    placeFaderAndMeter(levelFader, meter, column);
}

void MasterStrip::paint(juce::Graphics& g)
{
    using juce::Justification;

    fillAndStrokeThemed(g, getLocalBounds().toFloat(), Theme::cardRadius, ThemeColour::raised, ThemeColour::outline);
    paintText(g, core::utf8(state.title), type::heading, ThemeColour::textStrong,
              stripInterior(getLocalBounds()).translated(2, 0).withHeight(stripTitleHeight));
    drawLabelledPanel(g, outputBox, core::utf8(state.subtitle), false);
    // Spares the work of building the envelope when just another area, such as the level text, is
    // repainted.
    if (g.clipRegionIntersects(traceArea()))
        paintTrace(g);

    paintText(g, formatTenths(levelFader.getValue()) + " dB", type::noteStrong, ThemeColour::textStrong,
              levelHotspot.getBounds(), Justification::centred);
    g.setColour(themeColour(ThemeColour::divider));
    strokeInside(g, outputLabel.toFloat(), Theme::cornerRadius);
    paintText(g, core::utf8(state.outputLabel), type::caps, ThemeColour::textMuted, outputLabel,
              Justification::centred);
}

void MasterStrip::paintTrace(juce::Graphics& g) const
{
    const auto area = traceArea();
    fillViewPanel(g, area);
    {
        const juce::Graphics::ScopedSaveState saved(g);
        // Keeps the band off the frame. The clip ends with this block, so that strokeViewPanel()
        // can draw the frame on top, up to the edge.
        g.reduceClipRegion(area.reduced(1));
        const auto band =
            envelopePath(smoothedColumns(feed.masterTrace(), feed.scopeWindow(), area.getWidth()), area.toFloat());
        g.setColour(themeColour(ThemeColour::accent, 0x6B));
        g.fillPath(band);
        g.setColour(themeColour(ThemeColour::accent, 0xE6));
        g.strokePath(band, juce::PathStrokeType(1.0f));
    }
    strokeViewPanel(g, area, ThemeColour::backgroundAlt);
}

} // namespace bt6::ui::mix
