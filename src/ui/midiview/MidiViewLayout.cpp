#include "ui/midiview/MidiView.h"

#include "ui/midiview/logic/NoteMapRows.h"
#include "ui/midiview/logic/NoteNames.h"
#include "ui/widgets/theme/DrumGlyphs.h"
#include "ui/widgets/theme/Glyphs.h"

// Where the MIDI page's boxes, rows and controls lie, how it paints them and what the mouse is over.
namespace bt6::ui::midiview {
namespace {

constexpr int opennessHeight = 32;
constexpr int compactColumnWidth = 262, compactColumnStep = 282;
constexpr TypeSpec sectionTitle = type::section;
constexpr TypeSpec autoCaption = type::caps;
constexpr TypeSpec caption = type::body;

juce::Rectangle<int> rightAligned(juce::Rectangle<int> slot, int width, int height)
{
    return {slot.getRight() - std::min(width, slot.getWidth()), slot.getY() + (slot.getHeight() - height) / 2,
            std::min(width, slot.getWidth()), height};
}

} // namespace

void MidiView::rebuildNoteMapRows()
{
    laidOut = currentTuple(noteMap);
    rows.clear();
    for (const auto& row : logic::buildNoteMapRows(kitModeActive(), effectiveLane(), true, noteMap)) {
        rows.push_back({.kind = row.kind,
                        .lane = row.lane,
                        .articulation = row.articulation,
                        .single = row.single != 0,
                        .height = row.kind == Row::Kind::ArticulationRow || row.single != 0 ? 26 : 28});
    }
}

void MidiView::resized()
{
    rebuildNoteMapRows();
    if (compactLayout)
        layoutCompact();
    else
        layoutDefault();
}

void MidiView::layoutNoteMapHeader(juce::Rectangle<int> box, int& rowsX, int& rowsTop, int& rowsWidth,
                                   int& rowsBottom)
{
    const int inner = std::max(box.getHeight() - 20, 0);
    const int title = std::min(inner, 22);
    const int group = std::min(inner - title, 28);
    const int groupHeight = 28;
    presetGroup.setBounds(box.getX() + 12, box.getY() + 10 + title + (group - groupHeight) / 2,
                          std::min(presetGroup.contentWidth(), std::max(box.getWidth() - 24, 0)), groupHeight);
    rowsX = box.getX() + 12;
    rowsWidth = std::max(box.getWidth() - 24, 0);
    rowsTop = box.getY() + 10 + title + group + 10;
    rowsBottom = std::max(box.getBottom() - 10, rowsTop);
}

void MidiView::layoutRow(Row& row, juce::Rectangle<int> bounds)
{
    row.bounds = bounds;
    if (row.kind != Row::Kind::ArticulationHeader)
        return;
    auto rest = bounds;
    const auto iconSlot = rest.removeFromRight(std::min(rest.getWidth(), 24));
    row.iconArea = juce::Rectangle<int>(20, 20).withCentre(iconSlot.getCentre());
    rest.removeFromRight(std::min(rest.getWidth(), 6));
    const auto toggleSlot = rest.removeFromRight(std::min(rest.getWidth(), 40));
    auto& toggle = row.lane == core::Lane::Hat ? hatAutoToggle : tomAutoToggle;
    toggle.setBounds(rightAligned(toggleSlot, 40, 22));
    toggle.setVisible(true);
    row.autoLabelArea = rest.removeFromRight(std::min(rest.getWidth(), textWidthCeil("AUTO", autoCaption) + 6));
}

void MidiView::layoutDefault()
{
    const int w = getWidth(), h = getHeight();
    const int inner = std::max(h - 32, 0);
    const int column = std::max(std::min(w, 322) - 36, 0);
    const bool openness = kitModeActive() || effectiveLane() == core::Lane::Hat;
    int sum = 0;
    for (const auto& row : rows)
        sum += row.height;

    noteMapArea = {18, 16, column, std::min(inner, sum + (openness ? opennessHeight : 0) + 80)};
    int rowsX = 0, rowsTop = 0, rowsWidth = 0, rowsBottom = 0;
    layoutNoteMapHeader(noteMapArea, rowsX, rowsTop, rowsWidth, rowsBottom);
    rowsArea = {rowsX, rowsTop, rowsWidth, std::min(sum, rowsBottom - rowsTop)};
    hatAutoToggle.setVisible(false);
    tomAutoToggle.setVisible(false);
    int y = rowsTop;
    for (auto& row : rows) {
        layoutRow(row, {rowsX, y, rowsWidth, row.height});
        y += row.height;
    }
    opennessLine = {rowsX, rowsTop + rowsArea.getHeight(), rowsWidth,
                    std::min(std::max(rowsBottom - rowsTop - rowsArea.getHeight(), 0), openness ? opennessHeight : 0)};
    hatCcToggle.setBounds(rightAligned(opennessLine, 40, 22));
    hatCcToggle.setVisible(openness && !opennessLine.isEmpty());

    const int gap = std::min(inner - noteMapArea.getHeight(), 10);
    layoutInputOutput({18, 16 + noteMapArea.getHeight() + gap, column, inner - noteMapArea.getHeight() - gap});
    roll.setBounds(std::min(w, 322) + 18, 16, std::max(w - std::min(w, 322) - 36, 0), inner);
}

void MidiView::layoutCompact()
{
    const int innerW = std::max(getWidth() - 32, 0), innerH = std::max(getHeight() - 32, 0);
    const bool openness = kitModeActive() || effectiveLane() == core::Lane::Hat;

    struct Group {
        std::size_t first = 0, count = 0;
        int height = 0;
    };
    std::vector<Group> groups;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const bool joins = !groups.empty() && rows[i].kind != Row::Kind::ArticulationHeader &&
                           rows[groups.back().first].kind == Row::Kind::ArticulationHeader &&
                           rows[i].lane == rows[groups.back().first].lane;
        if (!joins)
            groups.push_back({i, 0, 0});
        groups.back().count += 1;
        groups.back().height += rows[i].height;
    }
    for (auto& group : groups)
        if (openness && rows[group.first].lane == core::Lane::Hat)
            group.height += opennessHeight;

    int total = 0;
    for (const auto& group : groups)
        total += group.height;
    std::size_t split = groups.size();
    int taller = total;
    if (innerH - 80 < total && groups.size() >= 2) {
        int best = std::numeric_limits<int>::max();
        int left = 0;
        for (std::size_t k = 1; k < groups.size(); ++k) {
            left += groups[k - 1].height;
            const int tallest = std::max(left, total - left);
            if (tallest < best) {
                best = tallest;
                split = k;
            }
        }
        taller = best;
    }
    const bool twoColumns = split < groups.size();

    noteMapArea = {16, 16, std::min(innerW, twoColumns ? 568 : 286), std::min(taller + 80, innerH)};
    int rowsX = 0, rowsTop = 0, rowsWidth = 0, rowsBottom = 0;
    layoutNoteMapHeader(noteMapArea, rowsX, rowsTop, rowsWidth, rowsBottom);
    rowsArea = {rowsX, rowsTop, rowsWidth, taller};
    hatAutoToggle.setVisible(false);
    tomAutoToggle.setVisible(false);
    opennessLine = {};

    for (int column = 0; column < (twoColumns ? 2 : 1); ++column) {
        const int x = rowsX + compactColumnStep * column;
        int y = rowsTop;
        bool holdsHat = false;
        const std::size_t from = column == 0 ? 0 : split, to = column == 0 ? split : groups.size();
        for (std::size_t g = from; g < to; ++g)
            for (std::size_t i = groups[g].first; i < groups[g].first + groups[g].count; ++i) {
                layoutRow(rows[i], {x, y, compactColumnWidth, rows[i].height});
                y += rows[i].height;
                holdsHat = holdsHat || rows[i].lane == core::Lane::Hat;
            }
        if (openness && holdsHat)
            opennessLine = {x, y, compactColumnWidth, opennessHeight};
    }
    hatCcToggle.setBounds(rightAligned(opennessLine, 40, 22));
    hatCcToggle.setVisible(openness && !opennessLine.isEmpty());

    const int gap = std::min(innerW - noteMapArea.getWidth(), 22);
    const int rest = innerW - noteMapArea.getWidth() - gap;
    const int columnX = 16 + noteMapArea.getWidth() + gap;
    layoutInputOutput({columnX, 16, std::min(rest, 286), innerH});
    const int rollX = columnX + std::min(rest, 286);
    const int rollGap = std::min(std::max(16 + innerW - rollX, 0), 22);
    roll.setBounds(rollX + rollGap, 16, std::max(16 + innerW - rollX - rollGap, 0), innerH);
}

void MidiView::layoutInputOutput(juce::Rectangle<int> area)
{
    inputArea = area.withHeight(std::min(area.getHeight(), 112));
    const auto rowsIn = [](juce::Rectangle<int> box, int count, std::array<juce::Rectangle<int>, 2>& out) {
        const int innerH = std::max(box.getHeight() - 20, 0);
        int y = box.getY() + 10 + std::min(innerH, 24);
        int rest = box.getY() + 10 + innerH - y;
        const juce::Rectangle<int> inner{box.getX() + 12, 0, std::max(box.getWidth() - 24, 0), 0};
        for (int i = 0; i < count; ++i) {
            const int h = std::min(std::max(rest, 0), 34);
            out[static_cast<std::size_t>(i)] = {inner.getX(), y, inner.getWidth(), h};
            y += h;
            rest -= h;
        }
        return y;
    };
    rowsIn(inputArea, 2, inputRows);
    triggerToggle.setBounds(rightAligned(inputRows[0], 40, 22));
    channelChip.setBounds(rightAligned(inputRows[1], 76, 28));

    const int gap = std::min(std::max(area.getBottom() - inputArea.getBottom(), 0), 10);
    outputArea = {area.getX(), inputArea.getBottom() + gap, area.getWidth(),
                  std::min(std::max(area.getBottom() - inputArea.getBottom() - gap, 0), 158)};
    const int below = rowsIn(outputArea, 2, outputRows);
    portToggle.setBounds(rightAligned(outputRows[0], 40, 22));
    clipGroup.setBounds(rightAligned(outputRows[1], std::min(clipGroup.contentWidth(), outputRows[1].getWidth()), 28));
    clipGroup.setVisible(true);
    const int rest = std::max(outputArea.getBottom() - 10 - below, 0);
    const int chipGap = std::min(rest, 12);
    chip.setBounds(outputArea.getX() + 12, below + chipGap, std::max(outputArea.getWidth() - 24, 0),
                   std::min(rest - chipGap, 34));
}

// ---- painting ----

void MidiView::paintSection(juce::Graphics& g, juce::Rectangle<int> box, const char* title) const
{
    if (box.isEmpty())
        return;
    const auto clip = g.getClipBounds();
    if (box.contains(clip)) {
        g.setColour(themeColour(ThemeColour::backgroundAlt));
        g.fillRect(clip);
    } else {
        paintSoftShadow(g, box.toFloat(), Theme::cardRadius);
        fillAndStrokeThemed(g, box.toFloat(), Theme::cardRadius, ThemeColour::backgroundAlt, ThemeColour::outline);
    }
    paintText(g, title, sectionTitle, ThemeColour::textMuted,
              {box.getX() + 12, box.getY() + 10, std::max(box.getWidth() - 24, 0),
               std::min(std::max(box.getHeight() - 20, 0), 16)},
              juce::Justification::topLeft);
}

void MidiView::paintRow(juce::Graphics& g, const Row& row) const
{
    const auto b = row.bounds;
    const int lane = std::clamp(row.lane, 0, core::laneCount - 1);
    const auto accent = Theme::instance().laneColour(kitModeActive() ? lane : core::Lane::Snare);

    if (row.kind == Row::Kind::ArticulationRow) {
        const auto& flash = flashes[lane == core::Lane::Hat ? 0 : 1];
        const float f = flash.eventId != 0 && flash.articulation == row.articulation ? flashLevel(lane) : 0.0f;
        if (f > 0.0f) {
            const auto area = juce::Rectangle<float>(static_cast<float>(b.getX()), b.getY() + 1.0f,
                                                     static_cast<float>(b.getWidth()),
                                                     std::max(b.getHeight() - 2.0f, 0.0f));
            g.setColour(accent.withAlpha(std::min(f * 0.32f, 1.0f)));
            g.fillRoundedRectangle(area, std::min(area.getHeight() / 2.0f, Theme::cornerRadius));
        }
        const auto content = themeColour(ThemeColour::text).interpolatedWith(accent, f);
        const int slot = std::min(b.getWidth(), 26);
        const auto glyph = juce::Rectangle<float>(static_cast<float>(b.getX() + (slot - 20) / 2 + 8),
                                                  b.getCentreY() - 10.0f, 20.0f, 20.0f);
        const int kind = lane == core::Lane::Hat ? 4 + row.articulation : row.articulation;
        widgets::paintDrumClassGlyph(g, glyph, static_cast<widgets::DrumClassGlyph>(std::clamp(kind, 0, 6)), content);
        const int textX = b.getX() + slot + std::min(std::max(b.getWidth() - slot, 0), 10);
        g.setColour(content);
        g.setFont(makeFont({10.5f, 700, 0.0f}).withExtraKerningFactor(1.0f / 7.0f));
        g.drawText(logic::articulationWord(lane, row.articulation), textX, b.getY(), std::max(b.getRight() - textX, 0),
                   b.getHeight(), juce::Justification::centredLeft, true);
    } else if (row.single) {
        g.setColour(themeColour(ThemeColour::text));
        g.setFont(makeFont({10.5f, 700, 0.0f}).withExtraKerningFactor(1.0f / 7.0f));
        g.drawText("ALL HITS", b.getX() + 36, b.getY(), std::max(b.getWidth() - 36, 0), b.getHeight(),
                   juce::Justification::centredLeft, true);
    } else {
        g.setColour(accent);
        g.fillEllipse(static_cast<float>(b.getX()), b.getCentreY() - 4.5f, 9.0f, 9.0f);
        const auto name = core::laneNames[static_cast<std::size_t>(lane)];
        paintText(g, kitModeActive() ? juce::String(name.data(), name.size()) : juce::String("Drum"), caption,
                  ThemeColour::textStrong, {b.getX() + 18, b.getY(), std::max(b.getWidth() - 18, 0), b.getHeight()});
    }

    if (row.kind == Row::Kind::ArticulationHeader) {
        paintText(g, "AUTO", autoCaption, ThemeColour::textMuted, row.autoLabelArea.withTrimmedRight(6),
                  juce::Justification::centredRight);
        widgets::paintGearGlyph(g, row.iconArea.toFloat(),
                                themeColour(hoveredRangesLane == row.lane ? ThemeColour::textStrong
                                                                          : ThemeColour::textMuted));
        return;
    }
    const int chevron = std::min(b.getWidth(), 14);
    const auto chevronArea = juce::Rectangle<float>(static_cast<float>(b.getRight() - chevron),
                                                    static_cast<float>(b.getY()), static_cast<float>(chevron),
                                                    static_cast<float>(b.getHeight()));
    g.setColour(themeColour(ThemeColour::textMuted));
    g.fillPath(glyphPath(GlyphKind::triangleDown, chevronArea, 13.5f));
    const int note =
        row.kind == Row::Kind::ArticulationRow
            ? (lane == core::Lane::Hat ? noteMap.hatNotes[static_cast<std::size_t>(std::clamp(row.articulation, 0, 2))]
                                       : noteMap.tomNotes[static_cast<std::size_t>(std::clamp(row.articulation, 0, 3))])
            : noteMap.lanes[lane].note;
    const auto custom = noteMap.preset == midi::NoteMapPreset::Custom;
    paintText(g, logic::noteLabel(note), caption, custom ? ThemeColour::textStrong : ThemeColour::text,
              {b.getX(), b.getY(), std::max(b.getWidth() - chevron - 3, 0), b.getHeight()},
              juce::Justification::centredRight);
}

void MidiView::paintOpennessLine(juce::Graphics& g) const
{
    if (!hatCcToggle.isVisible())
        return;
    paintText(g, "Hi-hat openness", caption, ThemeColour::textStrong, opennessLine);
    const auto text = "CC" + juce::String(noteMap.hatCc);
    const int free = opennessLine.getWidth() - hatCcToggle.getWidth() - 6;
    const int width = std::min(free, textWidthCeil(text, autoCaption) + 16);
    const auto pill = juce::Rectangle<float>(static_cast<float>(opennessLine.getX() + free - width),
                                             opennessLine.getY() + 5.0f, static_cast<float>(std::max(width, 0)),
                                             std::max(opennessLine.getHeight() - 10.0f, 0.0f));
    fillAndStrokeThemed(g, pill, std::min(pill.getHeight() / 2.0f, Theme::smallRadius), ThemeColour::well,
                        ThemeColour::outline);
    paintText(g, text, autoCaption, ThemeColour::text, pill.toNearestInt(), juce::Justification::centred);
}

void MidiView::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(0xFF050C19));
    paintSection(g, noteMapArea, "NOTE MAP");
    paintSection(g, inputArea, "INPUT");
    paintSection(g, outputArea, "OUTPUT");
    if (!roll.getBounds().isEmpty() && !roll.getBounds().contains(g.getClipBounds()))
        paintSoftShadow(g, roll.getBounds().toFloat(), Theme::cardRadius);
    for (const auto& row : rows)
        paintRow(g, row);
    paintOpennessLine(g);
    const auto captionAt = [&](juce::Rectangle<int> box, juce::Rectangle<int> row, const char* text) {
        paintText(g, text, caption, ThemeColour::textStrong,
                  {box.getX() + 12, row.getY(), std::max(box.getWidth() - 24, 0), row.getHeight()});
    };
    captionAt(inputArea, inputRows[0], "Trigger from MIDI");
    captionAt(inputArea, inputRows[1], "Channel");
    // The row stays named while the port is switched on but cannot be used, and its toggle hides.
    if (hooks.port != nullptr)
        captionAt(outputArea, outputRows[0], "Virtual MIDI port");
    captionAt(outputArea, outputRows[1], "MIDI clip");
}

// ---- the mouse over the rows ----

const MidiView::Row* MidiView::rowAt(juce::Point<int> at, bool insideRowsOnly) const
{
    if (insideRowsOnly && !rowsArea.contains(at))
        return nullptr;
    for (const auto& row : rows)
        if (row.bounds.contains(at))
            return &row;
    return nullptr;
}

int MidiView::iconLaneAt(juce::Point<int> at) const
{
    for (const auto& row : rows)
        if (row.kind == Row::Kind::ArticulationHeader && row.iconArea.expanded(4).contains(at))
            return row.lane;
    return -1;
}

void MidiView::mouseMove(const juce::MouseEvent& event)
{
    const auto at = event.getPosition();
    const int lane = iconLaneAt(at);
    const auto* row = rowAt(at, false);
    const bool pointing = lane >= 0 || (row != nullptr && row->kind != Row::Kind::ArticulationHeader && canEditMap());
    setMouseCursor(pointing ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
    if (lane != hoveredRangesLane) {
        hoveredRangesLane = lane;
        repaint(noteMapArea);
    }
}

void MidiView::mouseExit(const juce::MouseEvent&)
{
    setMouseCursor(juce::MouseCursor::NormalCursor);
    if (std::exchange(hoveredRangesLane, -1) != -1)
        repaint(noteMapArea);
}

juce::String MidiView::getTooltip()
{
    if (hoveredRangesLane == core::Lane::Hat)
        return "Hi-hat trigger ranges: set where hits split into closed, pedal and open";
    if (hoveredRangesLane == core::Lane::Toms)
        return "Tom trigger ranges: set where hits split into floor, low, mid and high";
    return {};
}

} // namespace bt6::ui::midiview
