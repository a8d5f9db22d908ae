/*
 * Builds both stages' sections of one lane once and afterwards only shows, hides and places them.
 * Two flags, `preStage` and `compact`, pick one of four layouts in `resized`, and a setter that
 * changes either flag lays the strip out again. `refresh` passes on to the sections what they must
 * read again, and `contentHeight` tells the owner how much room to give.
 */
#include "ui/mix/strips/ChannelStrip.h"

#include "ui/mix/model/MixViewModel.h"
#include "ui/mix/strips/StripMetrics.h"

namespace bt6::ui::mix {
namespace {

constexpr auto inStrip = EffectSection::Size::Strip;

int tallerOf(const StripSection& first, const StripSection& second)
{
    return std::max(first.preferredHeight(), second.preferredHeight());
}

/// Takes a row and the gap under it.
juce::Rectangle<int> takeRow(juce::Rectangle<int>& area, int height)
{
    const auto row = area.removeFromTop(height);
    area.removeFromTop(panelGap);
    return row;
}

// The left part is rounded down and the right one takes the rest, so an odd pixel goes to the
// right. The `max` keeps a row narrower than the gap from giving a negative width.
void placeSideBySide(juce::Component& left, juce::Component& right, juce::Rectangle<int> row)
{
    left.setBounds(row.removeFromLeft(std::max(row.getWidth() - panelGap, 0) / 2));
    row.removeFromLeft(panelGap);
    right.setBounds(row);
}

} // namespace

// `lane` is declared ahead of the sections, so it is set before they are built with it. The expand
// callback keeps a reference to the host, which must therefore outlive the strip.
ChannelStrip::ChannelStrip(StripHost& host, int laneIndex, bool showsPreStage)
    : TitledComponent(host.laneName(laneIndex) + " channel strip"), lane(laneIndex), preStage(showsPreStage),
      header(host, lane), gate(host, lane, SectionKind::Gate, inStrip), preEq(host, lane, SectionKind::PreEq, inStrip),
      preShaper(host, lane, SectionKind::PreShaper, inStrip), eq(host, lane, SectionKind::Eq, inStrip),
      shaper(host, lane, SectionKind::Shaper, inStrip), reverb(host, lane, SectionKind::Reverb, inStrip),
      synthFrame(host, lane, "SYNTH", "SYNTH", "synth.on"), synth(host, lane), panFader(host, lane)
{
    synthFrame.addItem(synth, 50);
    synthFrame.setExpandable([&host, laneIndex] { host.openSynthEditor(laneIndex); });
    synthFrame.setExpandShown(host.hasSynthEditor());

    addAndMakeVisible(header);
    // These are added hidden, and `showStage` then makes the current stage's sections visible.
    for (auto* child :
         std::initializer_list<Component*>{&gate, &preEq, &preShaper, &eq, &shaper, &reverb, &synthFrame, &panFader})
        addChildComponent(child);
    showStage();
}

void ChannelStrip::setPreStage(bool pre)
{
    if (std::exchange(preStage, pre) != pre)
        showStage();
}

// The layout has to run again here, because `resized` places only the sections of the current
// stage and the others keep stale bounds.
void ChannelStrip::showStage()
{
    for (auto* section : preSections())
        section->setVisible(preStage);
    for (auto* section : postSections())
        section->setVisible(!preStage);
    panFader.setVisible(!preStage);
    resized();
}

void ChannelStrip::setCompact(bool wide)
{
    if (std::exchange(compact, wide) == wide)
        return;
    panFader.setCompact(compact);
    resized();
}

void ChannelStrip::setSelected(bool isSelected)
{
    if (std::exchange(selected, isSelected) != isSelected)
        repaint();
}

// The synth frame is a plain `StripSection`, so its content is refreshed by itself. Whether it has
// an editor can change, so the expand button is decided again each time.
void ChannelStrip::refresh()
{
    for (auto* section : {&gate, &preEq, &preShaper, &eq, &shaper, &reverb})
        section->refresh();
    synth.refresh();
    synthFrame.setExpandShown(synth.hasEditor());
    panFader.refresh();
}

// The compact height is the largest of both grids and the fader column, so switching stage does
// not change it. The tall height counts the post stage alone, since the pre stage's sections are
// stretched or shrunk to the strip.
int ChannelStrip::contentHeight() const
{
    constexpr int headerAndMargins = 40, panFaderHeight = 228, compactPanFaderHeight = 261;

    const int preGrid = tallerOf(gate, preEq) + panelGap + preShaper.preferredHeight();
    const int postGrid = tallerOf(eq, reverb) + panelGap + tallerOf(shaper, synthFrame);
    // Four sections and the pan and fader block make five parts, with four gaps between them.
    const int postColumn = eq.preferredHeight() + shaper.preferredHeight() + reverb.preferredHeight() +
                           synthFrame.preferredHeight() + 4 * panelGap + panFaderHeight;
    return headerAndMargins + panelGap + (compact ? std::max({preGrid, postGrid, compactPanFaderHeight}) : postColumn);
}

void ChannelStrip::resized()
{
    auto area = stripInterior(getLocalBounds());
    header.setBounds(takeRow(area, stripTitleHeight));
    if (compact)
        preStage ? layOutPreGrid(area) : layOutPostGrid(area);
    else
        preStage ? layOutPreColumn(area) : layOutPostColumn(area);
}

void ChannelStrip::layOutPreColumn(juce::Rectangle<int> area)
{
    // The three sections fill the strip; the last one takes what the rounding leaves.
    const std::array preferred{gate.preferredHeight(), preEq.preferredHeight(), preShaper.preferredHeight()};
    const auto heights = distributeRowWidths(getHeight(), preferred);
    gate.setBounds(takeRow(area, std::min(heights[0], area.getHeight())));
    preEq.setBounds(takeRow(area, std::min(heights[1], area.getHeight())));
    // `withHeight` does not clamp as `removeFromTop` does, so the `min` is what keeps this section
    // inside the strip.
    preShaper.setBounds(area.withHeight(std::min(heights[2], area.getHeight())));
}

void ChannelStrip::layOutPostColumn(juce::Rectangle<int> area)
{
    // The order in `postSections` is the order from top to bottom. The pan and fader block gets
    // what is left, so it is the part that shrinks when room is short.
    for (auto* section : postSections())
        section->setBounds(takeRow(area, section->preferredHeight()));
    panFader.setBounds(area);
}

void ChannelStrip::layOutPreGrid(juce::Rectangle<int> area)
{
    placeSideBySide(gate, preEq, takeRow(area, tallerOf(gate, preEq)));
    preShaper.setBounds(area);
}

// The fader column is cut off first, so it runs the full height beside both rows. The lower row
// takes all the height that the upper one leaves.
void ChannelStrip::layOutPostGrid(juce::Rectangle<int> area)
{
    panFader.setBounds(area.removeFromRight(compactFaderColumnWidth));
    area.removeFromRight(panelGap);
    placeSideBySide(eq, reverb, takeRow(area, tallerOf(eq, reverb)));
    placeSideBySide(shaper, synthFrame, area);
}

// Selection changes only the outline colour, which is why `setSelected` repaints without a new
// layout.
void ChannelStrip::paint(juce::Graphics& g)
{
    fillAndStroke(g, getLocalBounds().toFloat(), Theme::cardRadius, themeColour(ThemeColour::backgroundAlt),
                  selected ? accentColour(lane) : themeColour(ThemeColour::outline));
}

} // namespace bt6::ui::mix
