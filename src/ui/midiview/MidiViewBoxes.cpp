/*
 * Turns the note map and the page size into rectangles, then paints from them and answers hit
 * tests against them. The layout pass rebuilds the row list first, picks one of two arrangements,
 * and writes the results into the page's areas, rows and child controls; nothing is stored here.
 * Painting and the hit tests read those same rectangles back, so after a change of mode, lane or
 * page size they are stale until the next layout. Note numbers, colours and flash levels are read
 * from the page at paint time and need no new layout.
 */
#include "ui/midiview/MidiViewBoxes.h"

#include "ui/midiview/MidiView.h"

#include "ui/midiview/logic/NoteMapRows.h"
#include "ui/midiview/logic/NoteNames.h"
#include "ui/widgets/theme/DrumGlyphs.h"
#include "ui/widgets/theme/Glyphs.h"

// Where the MIDI page's boxes, rows and controls lie, and how they are painted.
namespace bt6::ui::midiview {
namespace {

constexpr int opennessHeight = 32;
// A compact column is as wide as the rows of the default layout at full width: 322 - 36 - 24 =
// 262. The step adds a 20 px gutter, giving 282.
constexpr int compactColumnWidth = 262, compactColumnStep = 282;
constexpr TypeSpec sectionTitle = type::section;
constexpr TypeSpec autoCaption = type::caps;
constexpr TypeSpec caption = type::body;

// Puts a control at the right end of a slot, centred vertically. The width shrinks to fit the slot
// but the height does not, so in a slot lower than the control it sticks out above and below. An
// empty slot gives a rectangle of zero width.
juce::Rectangle<int> rightAligned(juce::Rectangle<int> slot, int width, int height)
{
    return {slot.getRight() - std::min(width, slot.getWidth()), slot.getY() + (slot.getHeight() - height) / 2,
            std::min(width, slot.getWidth()), height};
}

} // namespace

// Binds the reference and must not touch the page: MidiView creates this object from *this in a
// member initialiser, when the members declared after it, such as the rows and areas, do not exist
// yet.
MidiViewBoxes::MidiViewBoxes(MidiView& view) : page(view) {}

void MidiViewBoxes::rebuildNoteMapRows()
{
    // Notes the mode, lane and AUTO flags that these rows are built for, so that a later tuple can
    // be compared with them.
    page.laidOut = page.currentTuple(page.noteMap);
    // Clearing the rows invalidates every pointer that rowAt has handed out.
    page.rows.clear();
    for (const auto& row : logic::buildNoteMapRows(page.kitModeActive(), page.effectiveLane(), true, page.noteMap)) {
        // Rows under a header are 2 px lower than the others. A header with three articulation
        // rows takes 28 + 3 * 26 = 106 px.
        page.rows.push_back({.kind = row.kind,
                             .lane = row.lane,
                             .articulation = row.articulation,
                             .single = row.single != 0,
                             .height = row.kind == NoteMapBoxRow::Kind::ArticulationRow || row.single != 0 ? 26 : 28});
    }
}

void MidiViewBoxes::layout()
{
    // Must come first: both arrangements add up the heights of these rows and then write bounds
    // into them.
    rebuildNoteMapRows();
    if (page.compactLayout)
        layoutCompact();
    else
        layoutDefault();
}

// Places the preset buttons and returns the space left for rows. With enough height the parts
// around the rows take 10 + 22 + 28 + 10 above and 10 below, which is the 80 that both layouts add
// to or subtract from their row heights; change them together.
void MidiViewBoxes::layoutNoteMapHeader(juce::Rectangle<int> box, int& rowsX, int& rowsTop, int& rowsWidth,
                                        int& rowsBottom)
{
    const int inner = std::max(box.getHeight() - 20, 0);
    const int title = std::min(inner, 22);
    const int group = std::min(inner - title, 28);
    const int groupHeight = 28;
    // The slot for the buttons may be squeezed below 28 px, but the buttons keep their height and
    // are centred on it.
    page.presetGroup.setBounds(box.getX() + 12, box.getY() + 10 + title + (group - groupHeight) / 2,
                               std::min(page.presetGroup.contentWidth(), std::max(box.getWidth() - 24, 0)),
                               groupHeight);
    rowsX = box.getX() + 12;
    rowsWidth = std::max(box.getWidth() - 24, 0);
    rowsTop = box.getY() + 10 + title + group + 10;
    // Never above rowsTop, so the height left for rows cannot go negative.
    rowsBottom = std::max(box.getBottom() - 10, rowsTop);
}

// Stores the row's bounds and, for a header, carves its controls from the right edge inwards: 24
// px for the icon, a 6 px gap, 40 px for the toggle, then the AUTO caption. For a header from x =
// 30 to 292 the toggle covers 222 to 262 and the icon 270 to 290.
void MidiViewBoxes::layoutRow(NoteMapBoxRow& row, juce::Rectangle<int> bounds)
{
    row.bounds = bounds;
    if (row.kind != NoteMapBoxRow::Kind::ArticulationHeader)
        return;
    auto rest = bounds;
    const auto iconSlot = rest.removeFromRight(std::min(rest.getWidth(), 24));
    row.iconArea = juce::Rectangle<int>(20, 20).withCentre(iconSlot.getCentre());
    rest.removeFromRight(std::min(rest.getWidth(), 6));
    const auto toggleSlot = rest.removeFromRight(std::min(rest.getWidth(), 40));
    // There are two AUTO toggles; a header for a lane other than the hi-hat gets the toms' one.
    auto& toggle = row.lane == core::Lane::Hat ? page.hatAutoToggle : page.tomAutoToggle;
    toggle.setBounds(rightAligned(toggleSlot, 40, 22));
    toggle.setVisible(true);
    // The extra 6 px are the gap before the toggle; paintRow trims them off again.
    row.autoLabelArea = rest.removeFromRight(std::min(rest.getWidth(), textWidthCeil("AUTO", autoCaption) + 6));
}

// One column of boxes on the left, at most 322 px with its margins, and the roll in the rest. On a
// page 1000 px wide the boxes are 286 px wide and the roll runs from 340 to 982.
void MidiViewBoxes::layoutDefault()
{
    const int w = page.getWidth(), h = page.getHeight();
    const int inner = std::max(h - 32, 0);
    const int column = std::max(std::min(w, 322) - 36, 0);
    // The openness line belongs to the hi-hat, so outside kit mode it appears only when that is
    // the lane shown.
    const bool openness = page.kitModeActive() || page.effectiveLane() == core::Lane::Hat;
    int sum = 0;
    for (const auto& row : page.rows)
        sum += row.height;

    page.noteMapArea = {18, 16, column, std::min(inner, sum + (openness ? opennessHeight : 0) + 80)};
    int rowsX = 0, rowsTop = 0, rowsWidth = 0, rowsBottom = 0;
    layoutNoteMapHeader(page.noteMapArea, rowsX, rowsTop, rowsWidth, rowsBottom);
    // Cut to the box, whereas the rows below keep their full height and may run past it. rowAt
    // uses this area to reject the part that runs over.
    page.rowsArea = {rowsX, rowsTop, rowsWidth, std::min(sum, rowsBottom - rowsTop)};
    // Both are hidden first, because layoutRow only ever shows a toggle, and does so when it meets
    // the header that owns it.
    page.hatAutoToggle.setVisible(false);
    page.tomAutoToggle.setVisible(false);
    int y = rowsTop;
    for (auto& row : page.rows) {
        layoutRow(row, {rowsX, y, rowsWidth, row.height});
        y += row.height;
    }
    // Takes whatever height the rows leave, up to 32 px. In a short box it becomes empty, which
    // also hides its toggle.
    page.opennessLine = {
        rowsX, rowsTop + page.rowsArea.getHeight(), rowsWidth,
        std::min(std::max(rowsBottom - rowsTop - page.rowsArea.getHeight(), 0), openness ? opennessHeight : 0)};
    page.hatCcToggle.setBounds(rightAligned(page.opennessLine, 40, 22));
    page.hatCcToggle.setVisible(openness && !page.opennessLine.isEmpty());

    // The gap gives way before anything goes negative: if the note map fills the whole height,
    // both the gap and the INPUT/OUTPUT area are 0 px high.
    const int gap = std::min(inner - page.noteMapArea.getHeight(), 10);
    layoutInputOutput(
        {18, 16 + page.noteMapArea.getHeight() + gap, column, inner - page.noteMapArea.getHeight() - gap});
    page.roll.setBounds(std::min(w, 322) + 18, 16, std::max(w - std::min(w, 322) - 36, 0), inner);
}

// Three columns side by side: note map, INPUT/OUTPUT, roll. The note map splits its rows into two
// columns when one would be too tall.
void MidiViewBoxes::layoutCompact()
{
    const int innerW = std::max(page.getWidth() - 32, 0), innerH = std::max(page.getHeight() - 32, 0);
    const bool openness = page.kitModeActive() || page.effectiveLane() == core::Lane::Hat;

    struct Group {
        std::size_t first = 0, count = 0;
        int height = 0;
    };
    // Runs of rows that must stay in the same column. They index into page.rows, so the row list
    // must not change while they are in use.
    std::vector<Group> groups;
    for (std::size_t i = 0; i < page.rows.size(); ++i) {
        // A row joins only a group that starts with a header of its own lane; a plain lane row
        // always starts a new group. This keeps a header and its articulations from being split.
        const bool joins = !groups.empty() && page.rows[i].kind != NoteMapBoxRow::Kind::ArticulationHeader &&
                           page.rows[groups.back().first].kind == NoteMapBoxRow::Kind::ArticulationHeader &&
                           page.rows[i].lane == page.rows[groups.back().first].lane;
        if (!joins)
            groups.push_back({i, 0, 0});
        groups.back().count += 1;
        groups.back().height += page.rows[i].height;
    }
    // The openness line counts towards the hi-hat's group, so the split below allows for its 32
    // px.
    for (auto& group : groups)
        if (openness && page.rows[group.first].lane == core::Lane::Hat)
            group.height += opennessHeight;

    int total = 0;
    for (const auto& group : groups)
        total += group.height;
    // A split equal to the number of groups means a single column.
    std::size_t split = groups.size();
    int taller = total;
    // Tries each cut and keeps the one whose taller column is lowest; on a tie the earliest wins.
    // Groups of 106, 28, 28 and 130 px give 186, 158 and 162 for the three cuts, so two groups go
    // in each column and the taller is 158.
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

    // Two columns need 262 + 20 + 262 px for rows and 24 px of padding, hence 568; one needs 286.
    page.noteMapArea = {16, 16, std::min(innerW, twoColumns ? 568 : 286), std::min(taller + 80, innerH)};
    int rowsX = 0, rowsTop = 0, rowsWidth = 0, rowsBottom = 0;
    layoutNoteMapHeader(page.noteMapArea, rowsX, rowsTop, rowsWidth, rowsBottom);
    // Unlike in the default layout, this height includes the openness line.
    page.rowsArea = {rowsX, rowsTop, rowsWidth, taller};
    page.hatAutoToggle.setVisible(false);
    page.tomAutoToggle.setVisible(false);
    // Reset because the loop below sets it only for a column that holds the hi-hat; a leftover
    // rectangle would keep the toggle visible.
    page.opennessLine = {};

    for (int column = 0; column < (twoColumns ? 2 : 1); ++column) {
        const int x = rowsX + compactColumnStep * column;
        int y = rowsTop;
        bool holdsHat = false;
        const std::size_t from = column == 0 ? 0 : split, to = column == 0 ? split : groups.size();
        for (std::size_t g = from; g < to; ++g)
            for (std::size_t i = groups[g].first; i < groups[g].first + groups[g].count; ++i) {
                layoutRow(page.rows[i], {x, y, compactColumnWidth, page.rows[i].height});
                y += page.rows[i].height;
                holdsHat = holdsHat || page.rows[i].lane == core::Lane::Hat;
            }
        // Goes below the last row of the hi-hat's column, not directly below the hi-hat's own
        // rows, which other groups may follow.
        if (openness && holdsHat)
            page.opennessLine = {x, y, compactColumnWidth, opennessHeight};
    }
    page.hatCcToggle.setBounds(rightAligned(page.opennessLine, 40, 22));
    page.hatCcToggle.setVisible(openness && !page.opennessLine.isEmpty());

    // Width is handed out from left to right, so the roll is the first to shrink. At a page width
    // of 1000 with one row column, INPUT/OUTPUT starts at 324 and the roll gets 352 px from 632;
    // with two row columns it gets 70 px from 914.
    const int gap = std::min(innerW - page.noteMapArea.getWidth(), 22);
    const int rest = innerW - page.noteMapArea.getWidth() - gap;
    const int columnX = 16 + page.noteMapArea.getWidth() + gap;
    layoutInputOutput({columnX, 16, std::min(rest, 286), innerH});
    const int rollX = columnX + std::min(rest, 286);
    const int rollGap = std::min(std::max(16 + innerW - rollX, 0), 22);
    page.roll.setBounds(rollX + rollGap, 16, std::max(16 + innerW - rollX - rollGap, 0), innerH);
}

// Stacks INPUT above OUTPUT. The full heights follow from their contents: 20 of padding, 24 for
// the title and two rows of 34 make 112; OUTPUT adds a 12 px gap and the 34 px drag chip, making
// 158.
void MidiViewBoxes::layoutInputOutput(juce::Rectangle<int> area)
{
    page.inputArea = area.withHeight(std::min(area.getHeight(), 112));
    // Fills the given array from the top and returns the y below the last row. When height runs
    // out, later rows shrink to 0 px but still get a valid position. The array holds two, so count
    // must not exceed that.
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
    rowsIn(page.inputArea, 2, page.inputRows);
    page.triggerToggle.setBounds(rightAligned(page.inputRows[0], 40, 22));
    page.channelChip.setBounds(rightAligned(page.inputRows[1], 76, 28));

    const int gap = std::min(std::max(area.getBottom() - page.inputArea.getBottom(), 0), 10);
    page.outputArea = {area.getX(), page.inputArea.getBottom() + gap, area.getWidth(),
                       std::min(std::max(area.getBottom() - page.inputArea.getBottom() - gap, 0), 158)};
    const int below = rowsIn(page.outputArea, 2, page.outputRows);
    page.portToggle.setBounds(rightAligned(page.outputRows[0], 40, 22));
    page.clipGroup.setBounds(
        rightAligned(page.outputRows[1], std::min(page.clipGroup.contentWidth(), page.outputRows[1].getWidth()), 28));
    page.clipGroup.setVisible(true);
    // Height left for the gap and the chip, with the gap served first. At full size this is 46: 12
    // for the gap and 34 for the chip.
    const int rest = std::max(page.outputArea.getBottom() - 10 - below, 0);
    const int chipGap = std::min(rest, 12);
    page.chip.setBounds(page.outputArea.getX() + 12, below + chipGap, std::max(page.outputArea.getWidth() - 24, 0),
                        std::min(rest - chipGap, 34));
}

// ---- painting ----

void MidiViewBoxes::paintSection(juce::Graphics& g, juce::Rectangle<int> box, const char* title) const
{
    if (box.isEmpty())
        return;
    // When the repaint lies wholly inside the box, a flat fill is enough, and the shadow and
    // rounded outline are skipped. The title is drawn either way, since the fill may have covered
    // it.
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

void MidiViewBoxes::paintRow(juce::Graphics& g, const NoteMapBoxRow& row) const
{
    const auto b = row.bounds;
    // Clamped because it indexes the lane names and notes below.
    const int lane = std::clamp(row.lane, 0, core::laneCount - 1);
    const auto accent = Theme::instance().laneColour(page.kitModeActive() ? lane : core::Lane::Snare);

    if (row.kind == NoteMapBoxRow::Kind::ArticulationRow) {
        // Slot 0 is the hi-hat's and slot 1 the toms'. An event id of 0 means that nothing has
        // been hit, and only the row of the articulation last hit lights up.
        const auto& flash = page.flashes[lane == core::Lane::Hat ? 0 : 1];
        const float f = flash.eventId != 0 && flash.articulation == row.articulation ? page.flashLevel(lane) : 0.0f;
        if (f > 0.0f) {
            const auto area =
                juce::Rectangle<float>(static_cast<float>(b.getX()), b.getY() + 1.0f, static_cast<float>(b.getWidth()),
                                       std::max(b.getHeight() - 2.0f, 0.0f));
            g.setColour(accent.withAlpha(std::min(f * 0.32f, 1.0f)));
            g.fillRoundedRectangle(area, std::min(area.getHeight() / 2.0f, Theme::cornerRadius));
        }
        const auto content = themeColour(ThemeColour::text).interpolatedWith(accent, f);
        const int slot = std::min(b.getWidth(), 26);
        const auto glyph = juce::Rectangle<float>(static_cast<float>(b.getX() + (slot - 20) / 2 + 8),
                                                  b.getCentreY() - 10.0f, 20.0f, 20.0f);
        // The glyphs for the toms' articulations are 0 to 3 and those for the hi-hat's 4 to 6, so
        // hi-hat articulation 1 draws glyph 5.
        const int kind = lane == core::Lane::Hat ? 4 + row.articulation : row.articulation;
        widgets::paintDrumClassGlyph(g, glyph, static_cast<widgets::DrumClassGlyph>(std::clamp(kind, 0, 6)), content);
        // At full width this is 26 + 10 = 36 px from the left, the same indent as ALL HITS below.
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
        paintText(g, page.kitModeActive() ? juce::String(name.data(), name.size()) : juce::String("Drum"), caption,
                  ThemeColour::textStrong, {b.getX() + 18, b.getY(), std::max(b.getWidth() - 18, 0), b.getHeight()});
    }

    if (row.kind == NoteMapBoxRow::Kind::ArticulationHeader) {
        paintText(g, "AUTO", autoCaption, ThemeColour::textMuted, row.autoLabelArea.withTrimmedRight(6),
                  juce::Justification::centredRight);
        widgets::paintGearGlyph(
            g, row.iconArea.toFloat(),
            themeColour(page.hoveredRangesLane == row.lane ? ThemeColour::textStrong : ThemeColour::textMuted));
        // A header stands for several notes, so it shows neither a note name nor the menu arrow.
        return;
    }
    const int chevron = std::min(b.getWidth(), 14);
    const auto chevronArea =
        juce::Rectangle<float>(static_cast<float>(b.getRight() - chevron), static_cast<float>(b.getY()),
                               static_cast<float>(chevron), static_cast<float>(b.getHeight()));
    g.setColour(themeColour(ThemeColour::textMuted));
    g.fillPath(glyphPath(GlyphKind::triangleDown, chevronArea, 13.5f));
    // An articulation row shows its own note, any other row the note of its lane. The index is
    // clamped to the three hi-hat or four tom entries, so an articulation of -1 reads the first
    // one.
    const int note = row.kind == NoteMapBoxRow::Kind::ArticulationRow
                         ? (lane == core::Lane::Hat
                                ? page.noteMap.hatNotes[static_cast<std::size_t>(std::clamp(row.articulation, 0, 2))]
                                : page.noteMap.tomNotes[static_cast<std::size_t>(std::clamp(row.articulation, 0, 3))])
                         : page.noteMap.lanes[lane].note;
    const auto custom = page.noteMap.preset == midi::NoteMapPreset::Custom;
    paintText(g, logic::noteLabel(note), caption, custom ? ThemeColour::textStrong : ThemeColour::text,
              {b.getX(), b.getY(), std::max(b.getWidth() - chevron - 3, 0), b.getHeight()},
              juce::Justification::centredRight);
}

void MidiViewBoxes::paintOpennessLine(juce::Graphics& g) const
{
    // Both layouts hide this toggle when the line is absent or has no room, so its visibility
    // decides for the caption and the pill too.
    if (!page.hatCcToggle.isVisible())
        return;
    paintText(g, "Hi-hat openness", caption, ThemeColour::textStrong, page.opennessLine);
    const auto text = "CC" + juce::String(page.noteMap.hatCc);
    // The pill ends 6 px left of the toggle: on a 262 px line, at 262 - 40 - 6 = 216.
    const int free = page.opennessLine.getWidth() - page.hatCcToggle.getWidth() - 6;
    const int width = std::min(free, textWidthCeil(text, autoCaption) + 16);
    const auto pill = juce::Rectangle<float>(static_cast<float>(page.opennessLine.getX() + free - width),
                                             page.opennessLine.getY() + 5.0f, static_cast<float>(std::max(width, 0)),
                                             std::max(page.opennessLine.getHeight() - 10.0f, 0.0f));
    fillAndStrokeThemed(g, pill, std::min(pill.getHeight() / 2.0f, Theme::smallRadius), ThemeColour::well,
                        ThemeColour::outline);
    paintText(g, text, autoCaption, ThemeColour::text, pill.toNearestInt(), juce::Justification::centred);
}

void MidiViewBoxes::paint(juce::Graphics& g) const
{
    g.fillAll(juce::Colour(0xFF050C19));
    paintSection(g, page.noteMapArea, "NOTE MAP");
    paintSection(g, page.inputArea, "INPUT");
    paintSection(g, page.outputArea, "OUTPUT");
    // The shadow lies around the roll, so a repaint confined to the roll's bounds does not need
    // it.
    if (!page.roll.getBounds().isEmpty() && !page.roll.getBounds().contains(g.getClipBounds()))
        paintSoftShadow(g, page.roll.getBounds().toFloat(), Theme::cardRadius);
    // Rows come after the sections, whose fill would otherwise cover them.
    for (const auto& row : page.rows)
        paintRow(g, row);
    paintOpennessLine(g);
    const auto captionAt = [&](juce::Rectangle<int> box, juce::Rectangle<int> row, const char* text) {
        paintText(g, text, caption, ThemeColour::textStrong,
                  {box.getX() + 12, row.getY(), std::max(box.getWidth() - 24, 0), row.getHeight()});
    };
    captionAt(page.inputArea, page.inputRows[0], "Trigger from MIDI");
    captionAt(page.inputArea, page.inputRows[1], "Channel");
    // The row stays named while the port is switched on but cannot be used, and its toggle hides.
    if (page.hooks.port != nullptr)
        captionAt(page.outputArea, page.outputRows[0], "Virtual MIDI port");
    captionAt(page.outputArea, page.outputRows[1], "MIDI clip");
}

// ---- the mouse over the rows ----

const NoteMapBoxRow* MidiViewBoxes::rowAt(juce::Point<int> at, bool insideRowsOnly) const
{
    // With the flag set, a row that runs past the bottom of a short box cannot be hit there. The
    // pointer returned is into page.rows and lasts until the next layout; null means no row.
    if (insideRowsOnly && !page.rowsArea.contains(at))
        return nullptr;
    for (const auto& row : page.rows)
        if (row.bounds.contains(at))
            return &row;
    return nullptr;
}

int MidiViewBoxes::iconLaneAt(juce::Point<int> at) const
{
    // The 20 px icon answers over 28 px, the height of its header row. That reaches 2 px beyond
    // the row's right edge, so a point may hit the icon where rowAt finds no row.
    for (const auto& row : page.rows)
        if (row.kind == NoteMapBoxRow::Kind::ArticulationHeader && row.iconArea.expanded(4).contains(at))
            return row.lane;
    return -1;
}

} // namespace bt6::ui::midiview
