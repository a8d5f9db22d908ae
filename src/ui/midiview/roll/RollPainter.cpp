/*
 * Draws the whole piano roll card and words the status readout in its toolbar. A paint fills the
 * card, then hands a short-lived set of references to the drawing steps, which run from toolbar to
 * scrollbar inside a rounded clip. Positions come from the host's geometry and rows, and the
 * gesture under way is read from the pointer, so a loop, a copy or a new note shows while it is
 * still being dragged. Notes and view are only read here; what the painter does keep between
 * paints is a cache of small stem head images.
 */
#include "ui/midiview/roll/RollPainter.h"

#include "dsp/math/UnitRange.h"
#include "ui/edit/EditViewModel.h"
#include "ui/midiview/logic/NoteMapRows.h"
#include "ui/midiview/logic/NoteNames.h"
#include "ui/midiview/logic/RulerMarks.h"
#include "ui/midiview/notes/NoteEditor.h"
#include "ui/midiview/roll/PlayheadSmoother.h"
#include "ui/midiview/roll/RollGeometry.h"
#include "ui/midiview/roll/RollInput.h"
#include "ui/midiview/roll/RollRows.h"
#include "ui/widgets/theme/Glyphs.h"
#include "ui/widgets/theme/Paint.h"
#include "ui/widgets/theme/RoundedClip.h"
#include "ui/widgets/theme/Theme.h"
#include "ui/widgets/theme/TypeSpec.h"

#include <cmath>
#include <cstdio>

// How the piano roll paints itself, and its readout.
namespace bt6::ui::midiview {
namespace {

using Kind = RollDrag::Kind;

constexpr TypeSpec captionType = type::caps;
constexpr TypeSpec readoutType = type::buttonSmall;
constexpr TypeSpec laneNameType = type::heading;
constexpr TypeSpec noteLabelType = type::small;
constexpr TypeSpec numbersType = type::tiny;
constexpr TypeSpec plainType = type::small;
constexpr int expandedHeaderHeight = 34;
// Under this width a note is filled as a plain rectangle. It is twice the largest corner radius of
// 6 px. isPlainBar and paintNote must use the same limit, or a note would be cut short for a
// neighbour that is not drawn as a plain bar.
constexpr float narrowNotePx = 12.0f;

// The alpha scales the theme colour's own alpha instead of replacing it, so a colour that is
// translucent in the theme stays so at 1.0.
juce::Colour colour(ThemeColour c, float alpha = 1.0f)
{
    return themeColour(c).withMultipliedAlpha(alpha);
}

// The remainder by 12 is the place in the octave, with C at 0. Note 42 gives 6 and is black; note
// 38 gives 2 and is white. A negative note leaves a zero or negative remainder and so counts as
// white.
bool isBlackKey(int note) noexcept
{
    switch (note % 12) {
    case 1:
    case 3:
    case 6:
    case 8:
    case 10: return true;
    default: return false;
    }
}

std::string formatLength(double samples, double rate)
{
    char text[32];
    // Written as a negated test so that a NaN rate is caught along with zero and negative ones,
    // before the division.
    if (!(rate > 0.0))
        return "0 ms";
    const double ms = samples * 1000.0 / rate;
    // The switch to seconds comes at 999.5 and not at 1000, because rounding would otherwise print
    // "1000 ms". At 44100 Hz, 22050 samples read "500 ms" and 66150 read "1.500 s".
    if (ms < 999.5)
        std::snprintf(text, sizeof text, "%d ms", static_cast<int>(std::lround(ms)));
    else
        std::snprintf(text, sizeof text, "%.3f s", ms / 1000.0);
    return text;
}

} // namespace

// What one paint needs, held by reference, so it must not outlive the call to paint that builds
// it. The methods share the one Graphics, and some rely on the colour and font that their caller
// has set on it.
struct RollPainter::Pass {
    const RollHost& roll;
    const RollState& state;
    const RollPainter& painter;
    juce::Graphics& g;

    // When the roll shows a single drum, every lane takes the snare's colour, whatever its own
    // index.
    juce::Colour laneColour(int lane) const
    {
        return Theme::instance().laneColour(state.singleDrum ? core::Lane::Snare : lane);
    }

    // The loop to draw: the range being dragged on the ruler once the mouse has moved, otherwise
    // the stored one. The ruler, the grid and the velocity lane all ask here, so they show the
    // same range during a drag.
    std::pair<std::int64_t, std::int64_t> shownLoop(bool& shown) const
    {
        if (roll.pointer().gesture().kind == Kind::Ruler && roll.pointer().gesture().moved) {
            // The drag may run leftwards or before the start, so the ends are sorted and held at
            // zero. From 48000 to -2000 gives 0 to 48000; from -500 to -2000 gives 0 to 0, which
            // is empty and therefore hidden.
            const auto a = std::max<std::int64_t>(
                std::min(roll.pointer().gesture().rulerStart, roll.pointer().gesture().rulerEnd), 0);
            const auto b = std::max<std::int64_t>(
                std::max(roll.pointer().gesture().rulerStart, roll.pointer().gesture().rulerEnd), 0);
            shown = b > a;
            return {a, b};
        }
        shown = state.loopOn;
        return {state.loopStart, state.loopEnd};
    }

    void toolbar() const
    {
        const auto& l = state.layout;
        paintText(g, "SNAP", captionType, ThemeColour::textMuted, l.snapCaption);
        if (state.tempoLabelShown)
            paintText(g, "BPM", captionType, ThemeColour::textMuted, l.bpmCaption);
        paintText(g, painter.statusText(), readoutType, ThemeColour::text, l.status, juce::Justification::centredRight,
                  Overflow::Ellipsis);
        const int y = l.toolbar.getBottom() - 1;
        // The divider is inset by 8 px on both sides, so a toolbar of 16 px or less has no room
        // for it.
        if (l.toolbar.getRight() - 8 > l.toolbar.getX() + 8) {
            g.setColour(colour(ThemeColour::divider));
            g.fillRect(l.toolbar.getX() + 8, y, l.toolbar.getWidth() - 16, 1);
        }
    }

    void ruler() const
    {
        const auto& l = state.layout;
        const auto& t = state.tempo;
        char header[64];
        std::snprintf(header, sizeof header, "%.1f BPM  %d/%d", t.bpm, t.beatsPerBar, t.beatUnit);
        paintText(g, header, captionType, ThemeColour::textMuted, l.rulerHeader.reduced(12, 0));

        // The header text lies outside the ruler's rectangle and is therefore drawn before the
        // clip shrinks. fillAll covers the whole clip, so the clip has to be set before it.
        juce::Graphics::ScopedSaveState saved(g);
        g.reduceClipRegion(l.ruler);
        g.fillAll(colour(ThemeColour::raised));
        bool loopShown = false;
        const auto [loopA, loopB] = shownLoop(loopShown);
        const float top = static_cast<float>(l.ruler.getY()), height = static_cast<float>(l.ruler.getHeight());
        if (loopShown) {
            const float x1 = roll.geometry().xOf(loopA), x2 = roll.geometry().xOf(loopB);
            g.setColour(colour(ThemeColour::accentWash));
            g.fillRect(x1, top, x2 - x1, height);
            g.setColour(themeColour(ThemeColour::accent, 230));
            // Both edge lines are 1.5 px wide and reach 1 px into the loop and 0.5 px out of it.
            g.fillRect(x1 - 0.5f, top, 1.5f, height);
            g.fillRect(x2 - 1.0f, top, 1.5f, height);
            g.fillRect(x1, top, x2 - x1, 2.0f);
        }

        // Mode 1 labels the ruler in minutes and seconds; any other value gives bars and beats.
        const bool timeMode = state.rulerMode == 1;
        const auto marks = timeMode ? logic::timeRulerMarks(state.view, roll.backendRate(), 56, 9)
                                    : logic::barRulerMarks(state.view, t, 56, 9);
        // Beat labels need at least 30 px per beat. With a beat of 24000 samples, 800 samples per
        // pixel gives exactly 30 and shows them, while 1000 gives 24 and hides them.
        const bool beatLabels = !timeMode && logic::samplesPerBeat(t) / state.view.samplesPerPixel >= 30.0;
        for (const auto& mark : marks) {
            const int x = static_cast<int>(roll.geometry().xOf(mark.position));
            g.setColour(colour(mark.major ? ThemeColour::outline : ThemeColour::divider));
            // Major ticks start 6 px below the ruler's top; minor ones fill just its last 6 px.
            const int from = mark.major ? l.ruler.getY() + 6 : l.ruler.getBottom() - 6;
            g.fillRect(x, from, 1, l.ruler.getBottom() - from);
            // In bar mode a labelled mark for bar 5 reads "5:1" while beat labels fit and plain
            // "5" when they do not. The marks between then carry their own beat in a muted colour,
            // such as "5:2".
            if (mark.labelled) {
                juce::String text;
                if (timeMode)
                    text = logic::formatMinutesSeconds(std::max(0.0, mark.position / roll.backendRate()));
                else
                    text = juce::String(mark.number) + (beatLabels ? ":1" : "");
                paintText(g, text, plainType, ThemeColour::text,
                          {x + 4, l.ruler.getY() + 2, 64, l.ruler.getHeight() - 4});
            } else if (beatLabels) {
                paintText(g, juce::String(mark.number) + ":" + juce::String(mark.sub), plainType,
                          ThemeColour::textMuted, {x + 3, l.ruler.getY() + 2, 40, l.ruler.getHeight() - 4});
            }
        }
        // A negative edit cursor means there is none. Its marker hangs from the top of the ruler
        // and the playhead's stands at the bottom, so both can be read at the same position.
        if (state.editCursor >= 0) {
            const float x = roll.geometry().xOf(state.editCursor);
            juce::Path mark;
            mark.addTriangle(x - 4, top + 1, x + 4, top + 1, x, top + 7);
            g.setColour(colour(ThemeColour::textMuted));
            g.fillPath(mark);
        }
        // A negative drawn position means no playhead. The grid and the velocity lane use this
        // same value, so their lines meet the marker.
        if (roll.playheadShown().drawn() >= 0) {
            const float x = roll.geometry().xOf(roll.playheadShown().drawn()), bottom = top + height;
            juce::Path mark;
            mark.addTriangle(x - 5, bottom - 9, x + 5, bottom - 9, x, bottom - 1);
            g.setColour(colour(ThemeColour::accent));
            g.fillPath(mark);
        }
        g.setColour(colour(ThemeColour::outline));
        g.fillRect(l.rulerHeader.getX(), l.ruler.getBottom() - 1, l.ruler.getRight() - l.rulerHeader.getX(), 1);
    }

    // Draws one note label, with a small arrow after it where lane notes can be edited. The text
    // takes the colour and font already set on the Graphics, so the caller must set both first.
    void labelChip(const LabelItem& item) const
    {
        const auto& b = item.bounds;
        g.drawText(item.text, b.getX(), b.getY(), std::min(b.getWidth(), static_cast<int>(std::ceil(item.textWidth))),
                   12, juce::Justification::centredLeft, false);
        // The arrow needs 12 px after the text, 3 for the gap and 9 for itself: a text 20 px wide
        // gets one from a width of 32. In a narrower label it is left out.
        if (roll.editsLaneNotes() && static_cast<float>(b.getWidth()) >= item.textWidth + 12.0f) {
            g.setColour(colour(ThemeColour::textMuted));
            const auto area = juce::Rectangle<float>(b.getX() + item.textWidth + 3.0f, static_cast<float>(b.getY()),
                                                     9.0f, static_cast<float>(b.getHeight()));
            g.fillPath(glyphPath(GlyphKind::triangleDown, area, noteLabelType.size));
            // Puts the text colour back, because keyRow sets it once and then draws several labels
            // in a row.
            g.setColour(colour(ThemeColour::text));
        }
    }

    void keyColumn() const
    {
        const auto& l = state.layout;
        {
            juce::Graphics::ScopedSaveState saved(g);
            g.reduceClipRegion(l.keys);
            g.fillAll(colour(ThemeColour::backgroundAlt));
            for (int row = 0; row < static_cast<int>(roll.rows().lanes().size()); ++row)
                keyRow(row);
        }
        // Drawn after the rows' clip has been released, since this line runs from the top of the
        // ruler to the bottom of the velocity lane, beyond the keys' own area.
        g.setColour(colour(ThemeColour::outline));
        g.fillRect(l.keys.getRight() - 1, l.ruler.getY(), 1, l.velocityBody.getBottom() - l.ruler.getY());
    }

    // Paints one lane's key from the back forwards: shade, colour strip, selection tint, name,
    // note labels, offset figure. A closed lane puts its labels in one group; an open one has a
    // header and a label for each articulation below it. The row must be a valid index into the
    // shown lanes.
    void keyRow(int row) const
    {
        const auto& l = state.layout;
        const int lane = roll.rows().lanes()[static_cast<std::size_t>(row)];
        const int t = roll.rows().rowTop(row), h = roll.rows().rowHeight(row);
        const auto accent = laneColour(lane);
        const juce::Rectangle<int> band{l.keys.getX(), t, l.keys.getWidth(), h};
        // The key's shade follows the lane's mapped note, as on a keyboard.
        g.setColour(colour(isBlackKey(state.laneNotes[static_cast<std::size_t>(lane)]) ? ThemeColour::well
                                                                                       : ThemeColour::raised));
        g.fillRect(band);
        g.setColour(accent);
        g.fillRect(band.withWidth(4));
        // One selected note in the lane is enough to tint its key. 26 of 255 is about a tenth, so
        // the black or white shade still shows through.
        if (std::ranges::any_of(roll.noteEditor().selection(), [lane](auto key) { return key.lane == lane; })) {
            g.setColour(accent.withAlpha(static_cast<std::uint8_t>(26)));
            g.fillRect(band);
        }

        const bool articulated = roll.rows().isArticulated(lane);
        const bool open = roll.rows().isExpanded(lane);
        // The expander takes 10 px from the front of the name and the width gives up the same 10,
        // so names end at one place. In a column of 158 px that is 12 + 80 or 22 + 70, both 92,
        // just short of the offset figure, which starts at 96.
        const int labelX = l.keys.getX() + (articulated ? 22 : 12);
        const int labelW = std::max(std::max(l.keys.getWidth() - 78, 0) - (articulated ? 10 : 0), 0);
        const int labelTop = open ? t + 9 : t + h / 2 - 14;
        if (articulated) {
            const float bx = static_cast<float>(l.keys.getX() + 6), by = static_cast<float>(labelTop + 2);
            juce::Path expander;
            // The triangle points down on an open lane and right on a closed one.
            if (open)
                expander.addTriangle(bx + 2, by + 3.5f, bx + 10, by + 3.5f, bx + 6, by + 9.5f);
            else
                expander.addTriangle(bx + 3.5f, by + 2, bx + 3.5f, by + 10, bx + 9.5f, by + 6);
            g.setColour(colour(ThemeColour::text));
            g.fillPath(expander);
        }
        g.setColour(accent);
        g.setFont(makeFont(laneNameType));
        g.drawText(roll.geometry().laneLabel(lane), labelX, labelTop, labelW, 16, juce::Justification::centredLeft,
                   true);

        const auto items = roll.geometry().labelItems(row);
        if (!open) {
            g.setColour(colour(ThemeColour::text));
            g.setFont(makeFont(noteLabelType));
            for (const auto& item : items)
                labelChip(item);
        } else {
            g.setColour(colour(ThemeColour::divider));
            // Pixel 33 is the last one of the 34 px header, so the line belongs to the header and
            // the sub rows begin below it. The grid draws its own line at the same height.
            g.fillRect(l.keys.getX() + 4, t + 33, l.keys.getRight() - l.keys.getX() - 4, 1);
            const int n = roll.rows().subRowCount(lane);
            for (int k = 0; k < n; ++k) {
                const auto [top, bottom] =
                    logic::subRowSpan(static_cast<float>(t), static_cast<float>(h), expandedHeaderHeight, n, k);
                g.setColour(colour(ThemeColour::text));
                g.setFont(makeFont(plainType));
                // The labels are indexed by sub row here, so labelItems has to return at least
                // subRowCount entries for an open row, in the same order.
                labelChip(items[static_cast<std::size_t>(k)]);
                // The word fills the 12 px above the sub row's middle. At exactly 24 px it starts
                // at the top edge; in a lower sub row it would stick out.
                if (bottom - top >= 24.0f) {
                    g.setColour(accent.withAlpha(static_cast<std::uint8_t>(217)));
                    g.setFont(makeFont(plainType).boldened().withExtraKerningFactor(1.0f / 7.0f));
                    g.drawText(logic::articulationWord(lane, k), labelX + 2,
                               static_cast<int>((top + bottom) / 2.0f) - 12, labelW - 2, 12,
                               juce::Justification::centredLeft, true);
                }
                // Sub row 0 gets no line of its own. The grid skips it too, which keeps the lines
                // of both sides level.
                if (k > 0) {
                    g.setColour(colour(ThemeColour::divider));
                    g.fillRect(static_cast<float>(l.keys.getX() + 4), bottom - 1.0f,
                               static_cast<float>(l.keys.getRight() - l.keys.getX() - 4), 1.0f);
                }
            }
        }

        // The offset figure is centred in the header of an open lane and in the whole row of a
        // closed one. The header is exactly 34 px, so an open lane passes the test below, while a
        // closed one must be at least that high.
        const int d = open ? expandedHeaderHeight : h;
        if (d >= 34) {
            const float v = roll.geometry().laneOffset(lane);
            // The number is rounded and a plus sign added by hand, since the conversion writes
            // just the minus: 2.6 reads "+3" and -1.4 reads "-1".
            const auto text = v > 0.0f ? "+" + juce::String(std::lround(v)) : juce::String(std::lround(v));
            g.setColour(std::abs(v) > 0.01f ? accent : colour(ThemeColour::textMuted));
            g.setFont(makeFont(numbersType));
            g.drawText(text, l.keys.getRight() - 62, t + d / 2 - 17, 54, 10, juce::Justification::centredRight, false);
        }
        g.setColour(colour(ThemeColour::divider));
        g.fillRect(l.keys.getX(), t + h - 1, l.keys.getWidth(), 1);
    }

    // Paints in layers, and the order decides what covers what: row shading, loop wash, time
    // lines, notes, copies being dragged, the note being drawn, edit cursor, playhead and last the
    // lasso.
    void grid() const
    {
        const auto& l = state.layout;
        juce::Graphics::ScopedSaveState saved(g);
        g.reduceClipRegion(l.grid);
        g.fillAll(colour(ThemeColour::plot));
        const int bottom = l.grid.getY() + roll.rows().heightOfRows(static_cast<int>(roll.rows().lanes().size()));
        if (bottom < l.grid.getBottom()) {
            g.setColour(colour(ThemeColour::backgroundAlt));
            g.fillRect(l.grid.withTop(bottom));
        }
        const float lineTop = static_cast<float>(l.grid.getY());
        // Time lines stop at the last row or at the grid's lower edge, whichever comes first, so
        // the empty area below the rows stays without them.
        const float lineHeight = static_cast<float>(std::min(bottom, l.grid.getBottom()) - l.grid.getY());
        const float gx = static_cast<float>(l.grid.getX()), gw = static_cast<float>(l.grid.getWidth());

        for (int row = 0; row < static_cast<int>(roll.rows().lanes().size()); ++row) {
            const int lane = roll.rows().lanes()[static_cast<std::size_t>(row)];
            const float t = static_cast<float>(roll.rows().rowTop(row)),
                        h = static_cast<float>(roll.rows().rowHeight(row));
            const bool open = roll.rows().isExpanded(lane);
            // A closed lane is treated as one band and shaded by its articulation 0; an open one
            // is shaded sub row by sub row, each by its own mapped note.
            const int n = open ? roll.rows().subRowCount(lane) : 1;
            for (int k = 0; k < n; ++k) {
                const auto [top, bandBottom] =
                    open ? logic::subRowSpan(t, h, expandedHeaderHeight, n, k) : std::pair{t, t + h};
                if (isBlackKey(state.noteMap.articulationNote(lane, open ? k : 0))) {
                    g.setColour(themeColour(ThemeColour::well, 115));
                    g.fillRect(gx, top, gw, bandBottom - top);
                }
                if (k > 0) {
                    g.setColour(colour(ThemeColour::outline, 0.55f));
                    g.fillRect(gx, bandBottom - 1.0f, gw, 1.0f);
                }
            }
            if (open) {
                g.setColour(themeColour(ThemeColour::backgroundAlt, 140));
                g.fillRect(gx, t, gw, static_cast<float>(expandedHeaderHeight));
                g.setColour(colour(ThemeColour::outline, 0.55f));
                g.fillRect(gx, t + 33.0f, gw, 1.0f);
            }
            g.setColour(colour(ThemeColour::outline, 0.85f));
            g.fillRect(gx, t + h - 1.0f, gw, 1.0f);
        }

        bool loopShown = false;
        const auto [loopA, loopB] = shownLoop(loopShown);
        if (loopShown) {
            g.setColour(themeColour(ThemeColour::accent, 18));
            g.fillRect(roll.geometry().xOf(loopA), lineTop, roll.geometry().xOf(loopB) - roll.geometry().xOf(loopA),
                       static_cast<float>(l.grid.getHeight()));
        }
        g.setColour(colour(ThemeColour::outline, 0.55f));
        // Rounding down to a whole pixel keeps a 1 px line sharp; between two pixels it would blur
        // over both.
        for (const auto position : logic::gridLinePositions(state.view, state.tempo, roll.gridDivision()))
            g.fillRect(std::floor(roll.geometry().xOf(position)), lineTop, 1.0f, lineHeight);
        // Drawn over the finer grid lines, with the same spacing arguments as the ruler's bar
        // marks so that the two line up. The grid keeps to bars even when the ruler shows time.
        for (const auto& mark : logic::barRulerMarks(state.view, state.tempo, 56, 9)) {
            g.setColour(colour(mark.major ? ThemeColour::outlineHover : ThemeColour::outline, 0.85f));
            g.fillRect(std::floor(roll.geometry().xOf(mark.position)), lineTop, 1.0f, lineHeight);
        }

        paintNotes();
        // While a copy is dragged the originals have just been painted, and the selected notes are
        // painted again as ghosts where they would land. A plain move needs no such second round.
        if (roll.pointer().gesture().kind == Kind::Move && roll.pointer().gesture().copy &&
            roll.pointer().gesture().moved)
            for (const auto& note : state.notes)
                if (roll.isSelected(note.key))
                    paintNote(note, true);

        // The note being drawn is not in the note list yet, so it is built from the gesture. If
        // its lane has no row, nothing is shown.
        if (roll.pointer().gesture().kind == Kind::Draw)
            if (const auto row = roll.rows().rowOfLane(roll.pointer().gesture().drawLane)) {
                const int lane = roll.pointer().gesture().drawLane;
                const auto band = roll.rows().bandOf(*row, roll.rows().articulationIndex(lane, -1.0f, -1));
                // Until the drag has given a length, 20 ms stands in for it. At 48000 Hz that is
                // 960 samples: 9.6 px at 100 samples per pixel, but 4.8 px at 200, which the
                // minimum below raises to 7.
                const auto length = roll.pointer().gesture().drawLength > 0
                                        ? roll.pointer().gesture().drawLength
                                        : static_cast<std::int64_t>(0.02 * roll.backendRate());
                const auto r = juce::Rectangle<float>(
                    roll.geometry().xOf(roll.pointer().gesture().drawStart), band.getY(),
                    std::max(static_cast<float>(length / state.view.samplesPerPixel), 7.0f), band.getHeight());
                g.setColour(laneColour(lane).withAlpha(static_cast<std::uint8_t>(153)));
                g.fillRoundedRectangle(r, std::min(r.getHeight() / 2.0f, 6.0f));
            }

        if (state.editCursor >= 0) {
            const float x = roll.geometry().xOf(state.editCursor);
            g.setColour(themeColour(ThemeColour::textMuted, 178));
            // Dashes of 3 px with gaps of 3 px, which set the edit cursor apart from the solid
            // playhead.
            for (float y = lineTop; y < static_cast<float>(l.grid.getBottom()); y += 6.0f)
                g.fillRect(x, y, 1.0f, 3.0f);
        }
        if (roll.playheadShown().drawn() >= 0) {
            g.setColour(themeColour(ThemeColour::accent, 230));
            g.fillRect(roll.geometry().xOf(roll.playheadShown().drawn()) - 0.75f, lineTop, 1.5f,
                       static_cast<float>(l.grid.getHeight()));
        }
        if (roll.pointer().gesture().kind == Kind::Lasso && roll.pointer().gesture().moved &&
            roll.pointer().isHovering()) {
            // The rectangle is made from two opposite corners, so the lasso works in whichever
            // direction it is pulled. The moving corner is the hover point, which is why the mouse
            // has to be over the roll.
            const auto box = juce::Rectangle<float>(roll.pointer().gesture().press, roll.pointer().hoverPoint());
            g.setColour(colour(ThemeColour::accentWash));
            g.fillRect(box);
            g.setColour(themeColour(ThemeColour::accent, 204));
            g.drawRect(box, 1.0f);
        }
    }

    /// A plain bar: narrow, opaque, and without an outline or a number.
    bool isPlainBar(const logic::Note& note, juce::Rectangle<float> shown) const
    {
        // A muted note is hollow and a selected one has an outline around its full shape, so
        // neither may be cut short nor counted on to cover another.
        return !note.muted && shown.getWidth() < narrowNotePx && !roll.isSelected(note.key);
    }

    /// In list order, so that a later note lies over an earlier one. Where the next note of the lane is a plain bar in
    /// the same band, it covers the rest of a plain bar before it, which is then only filled up to it: the pixels are
    /// the same, and far fewer are filled where notes crowd.
    void paintNotes() const
    {
        const auto& notes = state.notes;
        for (std::size_t i = 0; i < notes.size(); ++i) {
            const auto shown = roll.geometry().displayRect(notes[i]);
            std::optional<int> coveredFrom;
            // Just the next entry in the list is looked at, so the shortcut works where notes of
            // one lane follow each other directly.
            if (i + 1 < notes.size() && notes[i + 1].lane == notes[i].lane && isPlainBar(notes[i], shown)) {
                const auto next = roll.geometry().displayRect(notes[i + 1]);
                const auto nextBar = next.toNearestInt(), bar = shown.toNearestInt();
                // The comparison uses whole pixels, as the fill does. Bars at 100 to 108 and 103
                // to 111 leave 100 to 103 of the first to fill. Had the second ended at 106, the
                // first would show again behind it, so it is then filled whole.
                if (isPlainBar(notes[i + 1], next) && nextBar.getY() == bar.getY() &&
                    nextBar.getHeight() == bar.getHeight() && nextBar.getX() >= bar.getX() &&
                    nextBar.getRight() >= bar.getRight())
                    coveredFrom = nextBar.getX();
            }
            paintNote(notes[i], false, coveredFrom);
        }
    }

    // Paints one note, or its ghost at the place a copy would land. coveredFrom is the pixel where
    // the next bar takes over and matters just to a narrow, unmuted note.
    void paintNote(const logic::Note& note, bool ghost, std::optional<int> coveredFrom = std::nullopt) const
    {
        auto r = roll.geometry().displayRect(note);
        if (ghost && roll.pointer().gesture().copy) {
            // The ghost's start is held at zero and its row within the shown lanes: from row 1, a
            // move of three rows up ends at row 0. It takes the target row's first band, whatever
            // the note's articulation.
            const auto target = std::max<std::int64_t>(note.position + roll.pointer().gesture().timeDelta, 0);
            r.setX(roll.geometry().xOf(target));
            if (const auto row = roll.rows().rowOfLane(note.lane); row && !roll.rows().lanes().empty()) {
                const int targetRow = std::clamp(*row + roll.pointer().gesture().rowDelta, 0,
                                                 static_cast<int>(roll.rows().lanes().size()) - 1);
                const auto band = roll.rows().bandOf(targetRow, 0);
                r.setY(band.getY());
                r.setHeight(band.getHeight());
            }
        }
        const auto& grid = state.layout.grid;
        // Notes wholly left or right of the grid are dropped early. Rows above or below are left
        // to the grid's clip.
        if (r.getRight() < static_cast<float>(grid.getX()) || r.getX() > static_cast<float>(grid.getRight()))
            return;
        const float v = roll.geometry().displayedVelocity(note);
        const float m = v / 127.0f;
        const float radius = std::min(r.getHeight() / 2.0f, 6.0f);
        const int row = roll.geometry().displayRow(note);
        // The colour follows the row where the note is displayed, not its own lane. With no rows
        // there is nothing to index, and the note's lane is used.
        const auto c =
            laneColour(roll.rows().lanes().empty() ? note.lane : roll.rows().lanes()[static_cast<std::size_t>(row)]);
        const bool selected = roll.isSelected(note.key);

        if (note.muted) {
            g.setColour(c.withMultipliedAlpha(selected ? 0.9f : 0.55f));
            // The half pixel inset puts the 1 px stroke inside the note's rectangle.
            g.drawRoundedRectangle(r.getX() + 0.5f, r.getY() + 0.5f, std::max(r.getWidth() - 1.0f, 0.0f),
                                   std::max(r.getHeight() - 1.0f, 0.0f), radius, 1.0f);
            // The mute mark leaves 1 px free on all sides and stops growing at 13 px. In a note of
            // 40 by 16 px it is 13 wide and starts at 24, so it ends 3 px before the right edge.
            // Under 36 px of width it is centred instead.
            const float size = std::min({r.getHeight() - 2.0f, r.getWidth() - 2.0f, 13.0f}), half = size / 2.0f;
            const float x0 =
                (r.getWidth() >= 36.0f ? r.getX() + r.getWidth() - half - 3.0f : r.getX() + r.getWidth() / 2.0f) - half;
            const float y0 = r.getY() + r.getHeight() / 2.0f - half;
            g.setColour(c);
            // From 10 px the mark is a crossed-out speaker; below that it would be unreadable, so
            // a bare cross takes its place. In a note of 2 px or less nothing is left to draw.
            if (size >= 10.0f) {
                juce::Path speaker;
                speaker.startNewSubPath(x0, y0 + 0.35f * size);
                speaker.lineTo(x0 + 0.25f * size, y0 + 0.35f * size);
                speaker.lineTo(x0 + 0.5f * size, y0 + 0.12f * size);
                speaker.lineTo(x0 + 0.5f * size, y0 + 0.88f * size);
                speaker.lineTo(x0 + 0.25f * size, y0 + 0.65f * size);
                speaker.lineTo(x0, y0 + 0.65f * size);
                speaker.closeSubPath();
                g.fillPath(speaker);
                g.drawLine(x0 + 0.65f * size, y0 + 0.32f * size, x0 + size, y0 + 0.68f * size, 1.2f);
                g.drawLine(x0 + 0.65f * size, y0 + 0.68f * size, x0 + size, y0 + 0.32f * size, 1.2f);
            } else if (size > 0.0f) {
                g.drawLine(x0, y0, x0 + size, y0 + size, 1.0f);
                g.drawLine(x0, y0 + size, x0 + size, y0, 1.0f);
            }
        } else {
            // A note narrower than its rounding looks the same as a plain bar, which is far cheaper to fill when
            // thousands of them are in view.
            const bool narrow = r.getWidth() < narrowNotePx;
            // The glow grows with velocity, up to a strength of 0.25 at 127.
            if (!narrow)
                paintGlow(g, r, radius, c, 3.0f, m * 0.25f);
            const auto shine = themeColour(ThemeColour::paleAccent);
            const auto body = ghost ? c.withAlpha(static_cast<std::uint8_t>(140)) : c;
            // Louder notes look brighter: the shine is laid on at a tenth of its alpha for
            // velocity 0 and at 0.24 for 127. Over an opaque body the result stays opaque, which
            // the shortened bars in paintNotes depend on.
            const auto lit =
                body.overlaidWith(shine.withAlpha(std::min(shine.getFloatAlpha() * (0.1f + 0.14f * m), 1.0f)));
            g.setColour(lit);
            if (narrow) {
                auto bar = r.toNearestInt();
                // The bar may shrink to the covered pixel but not grow past its own right edge.
                // Where both bars start on the same pixel its width becomes zero, and the next one
                // covers it entirely.
                if (coveredFrom && *coveredFrom >= bar.getX())
                    bar.setRight(std::min(bar.getRight(), *coveredFrom));
                g.fillRect(bar);
            } else
                g.fillRoundedRectangle(r, radius);
        }
        if (selected) {
            g.setColour(colour(ThemeColour::accent));
            g.drawRoundedRectangle(r.expanded(0.5f), radius + 0.5f, 1.5f);
        }
        // The velocity is written where it fits. A muted note needs 48 px instead of 26, because
        // its mark occupies the right end: at 48 px the mark starts at 32.
        if (r.getWidth() >= (note.muted ? 48.0f : 26.0f) && r.getHeight() >= 12.0f) {
            g.setColour(note.muted ? c : themeColour(ThemeColour::textOnAccent, 235));
            g.setFont(makeFont(numbersType));
            g.drawText(juce::String(static_cast<int>(v)), r.reduced(3.0f, 0.0f).withX(r.getX() + 3.0f).toNearestInt(),
                       juce::Justification::centredLeft, false);
        }
    }

    void velocityLane() const
    {
        const auto& l = state.layout;
        g.setColour(colour(ThemeColour::outline));
        // Header and label background come before the clip, which then confines the stems to the
        // lane's body.
        g.fillRect(l.velocityHeader.withHeight(1));
        paintText(g, "VELOCITY", type::caps, ThemeColour::textMuted,
                  {l.velocityHeader.getX() + 12, l.velocityHeader.getY(), 146, l.velocityHeader.getHeight()},
                  juce::Justification::centredLeft, Overflow::Ellipsis);
        g.setColour(colour(ThemeColour::plot));
        g.fillRect(l.velocityLabel.getUnion(l.velocityBody));

        juce::Graphics::ScopedSaveState saved(g);
        g.reduceClipRegion(l.velocityBody);
        const auto body = l.velocityBody.toFloat();
        bool loopShown = false;
        const auto [loopA, loopB] = shownLoop(loopShown);
        if (loopShown) {
            g.setColour(themeColour(ThemeColour::accent, 0x12));
            g.fillRect(roll.geometry().xOf(loopA), body.getY(), roll.geometry().xOf(loopB) - roll.geometry().xOf(loopA),
                       body.getHeight());
        }
        g.setColour(colour(ThemeColour::outline, 0.85f));
        // This line marks velocity 64, by the same scale as the stems below. In a body 133 px
        // high, 63/127 of the 127 usable pixels plus the margin of 3 puts it 66 px down. A change
        // to one formula must be made in the other.
        g.fillRect(body.getX(), std::floor((body.getHeight() - 6.0f) * 63.0f / 127.0f + body.getY() + 3.0f),
                   body.getWidth(), 1.0f);
        g.setColour(colour(ThemeColour::outlineHover, 0.85f));
        for (const auto& mark : logic::barRulerMarks(state.view, state.tempo, 56, 9))
            if (mark.major)
                g.fillRect(std::floor(roll.geometry().xOf(mark.position)), body.getY(), 1.0f, body.getHeight());

        for (const auto& note : state.notes) {
            if (!roll.geometry().velocityShows(note))
                continue;
            // Half of the 3 px stem lies on either side of the note's start.
            const float left = roll.geometry().xOf(roll.geometry().displayPosition(note)) - 1.5f;
            if (left + 3.0f < body.getX() || left > body.getRight())
                continue;
            // Velocity is held between 1 and 127, so that a zero still leaves a short stem. In a
            // body 133 px high, 127 starts 3 px down and 1 starts 129 px down, 2 px above the
            // stem's foot.
            const float v = std::clamp(roll.geometry().displayedVelocity(note) / 127.0f, 1.0f / 127.0f, 1.0f);
            const float top = body.getY() + 3.0f + (1.0f - v) * (body.getHeight() - 6.0f);
            const float bottom = body.getY() + body.getHeight() - 2.0f;
            const bool selected = roll.isSelected(note.key);
            // Muting wins over selection here: a selected muted note keeps its faint stem, and
            // just its head takes the accent colour.
            const auto c = laneColour(note.lane).withMultipliedAlpha(note.muted ? 0.3f : selected ? 1.0f : 0.7f);
            g.setColour(c);
            g.fillRect(juce::Rectangle<float>(left, top, 3.0f, std::max(bottom - top, 0.0f)).toNearestInt());
            // The 6 px head is centred on the stem's top, 3 px to either side. The margin of 3 px
            // above velocity 127 keeps it from being cut off.
            g.drawImageAt(painter.stemHead(selected ? colour(ThemeColour::accent) : c), juce::roundToInt(left - 1.5f),
                          juce::roundToInt(top - 3.0f));
        }
        if (roll.playheadShown().drawn() >= 0) {
            g.setColour(themeColour(ThemeColour::accent, 230));
            g.fillRect(roll.geometry().xOf(roll.playheadShown().drawn()) - 0.75f, body.getY(), 1.5f, body.getHeight());
        }
    }

    void scrollbar() const
    {
        const auto bar = state.layout.scrollbar.toFloat();
        if (bar.isEmpty())
            return;
        // An empty timeline counts as one sample, which avoids a division by zero.
        const auto total = static_cast<double>(std::max<std::int64_t>(state.view.totalSamples, 1));
        // The thumb's share of the bar is the visible share of the timeline, at least 0.02. A view
        // of 800 px at 100 samples per pixel shows 80000 of 800000 samples, or 0.1, which is 100
        // px on a bar of 1000.
        const double v =
            std::clamp(std::min(state.view.widthPx * state.view.samplesPerPixel, total) / total, 0.02, 1.0);
        // The start is limited to what the thumb's share leaves over, so the thumb stays on the
        // bar when the view runs past the end.
        const double s = std::clamp(state.view.start / total, 0.0, 1.0 - v);
        const float x = bar.getX() + static_cast<float>(s) * bar.getWidth();
        // The thumb is widened to at least 12 px, but the space up to the bar's right edge has the
        // last word.
        const float w = std::min(std::max(static_cast<float>(v) * bar.getWidth(), 12.0f), bar.getRight() - x);
        const float h = std::min(bar.getHeight(), 6.0f);
        g.setColour(themeColour(ThemeColour::outlineHover, 153));
        g.fillRoundedRectangle(x, bar.getCentreY() - h / 2.0f, w, h, std::min(h / 2.0f, 99.0f));
    }
};

// Returns the round head for a stem, drawing it on the first request for a colour. The key
// includes alpha, so the faint, normal and full shades of one lane are separate images. The cache
// is filled although the method is const, so painting is not a pure read of the painter.
const juce::Image& RollPainter::stemHead(juce::Colour colour) const
{
    // A few colours recur on thousands of stems, and a small image is drawn much faster than a circle.
    auto& head = stemHeads[colour.getARGB()];
    // Looking up a new colour has just created an empty entry, and a null image is the sign that
    // it still has to be drawn.
    if (head.isNull()) {
        head = juce::Image(juce::Image::ARGB, 6, 6, true);
        juce::Graphics g(head);
        g.setColour(colour);
        g.fillEllipse(0.0f, 0.0f, 6.0f, 6.0f);
    }
    return head;
}

RollPainter::RollPainter(const RollHost& owner, const RollState& shared) : roll(owner), state(shared) {}

void RollPainter::paint(juce::Graphics& g) const
{
    const auto bounds = roll.component().getLocalBounds().toFloat();
    fillAndStrokeThemed(g, bounds, Theme::cardRadius, ThemeColour::backgroundAlt, ThemeColour::outline);
    // One pixel smaller than the card on each side, so that the contents do not paint over its
    // outline. The sizes are held at zero for a component too small to have an inside.
    const juce::Rectangle<float> inside{1.0f, 1.0f, std::max(bounds.getWidth() - 2.0f, 0.0f),
                                        std::max(bounds.getHeight() - 2.0f, 0.0f)};
    paint::paintInsideRounded(g, inside, 15.0f, [&] {
        const Pass pass{roll, state, *this, g};
        pass.toolbar();
        pass.ruler();
        pass.keyColumn();
        pass.grid();
        pass.velocityLane();
        pass.scrollbar();
    });
}

// Describes the last note in the selection or, with nothing selected, the grid position under the
// mouse. With neither, or when the selected note is not in the list, the text is empty. Values
// come through the display functions of the geometry, the same ones the notes are painted with.
juce::String RollPainter::statusText() const
{
    const auto& selection = roll.noteEditor().selection();
    if (!selection.empty()) {
        const auto primary = selection.back();
        // The selection holds keys, not notes, and a key may have no note in the shown list, so
        // the search can fail.
        const auto found = std::ranges::find(state.notes, primary, &logic::Note::key);
        if (found == state.notes.end())
            return {};
        const auto& note = *found;
        // While a copy is dragged the original keeps its articulation, so its stored value is
        // shown, with 255 meaning none and turned into -1. Otherwise the displayed value is used.
        const int k = roll.pointer().gesture().kind == Kind::Move && roll.pointer().gesture().copy
                          ? (note.articulation == 255 ? -1 : note.articulation)
                          : roll.geometry().displayArticulation(note);
        juce::String articulation;
        // Hat articulations 0 to 2 and tom articulations 0 to 3 are named directly when the map's
        // automatic mode for that lane is on. Anything else in an articulated lane is named from
        // its measured value, where a negative one means there is no measurement.
        if (k >= 0 && note.lane == core::Lane::Hat && state.noteMap.hatAuto && k < 3)
            articulation = logic::articulationWord(note.lane, k);
        else if (k >= 0 && note.lane == core::Lane::Toms && state.noteMap.tomAuto && k < 4)
            articulation = logic::articulationWord(note.lane, k);
        else if (note.analysis >= 0.0f && roll.rows().isArticulated(note.lane))
            articulation =
                logic::articulationWord(note.lane, logic::zoneOfMeasure(state.noteMap, note.lane, note.analysis));
        const int number = state.noteMap.noteFor(note.lane, note.analysis, k).note;
        const auto dot = juce::String::fromUTF8(" \u00B7 ");
        juce::String text;
        // The count comes first when several notes are selected, as in "3 NOTES"; everything after
        // it still describes the one last in the selection.
        if (selection.size() > 1)
            text << static_cast<int>(selection.size()) << " NOTES" << dot;
        text << roll.geometry().laneLabel(note.lane) << dot;
        if (articulation.isNotEmpty())
            text << articulation << " ";
        text << logic::noteName(number) << " " << number << dot;
        const auto position = roll.geometry().displayPosition(note);
        text << (state.rulerMode == 0 ? logic::formatBarsBeats(position, state.tempo)
                                      : logic::formatMinutesSeconds(position / state.tempo.sampleRate));
        text << dot << "VEL " << static_cast<int>(roll.geometry().displayedVelocity(note));
        text << dot
             << formatLength(static_cast<double>(roll.geometry().displayLength(note)), roll.noteEditor().sampleRate());
        if (note.muted)
            text << dot << "MUTED";
        return text;
    }
    if (roll.pointer().isHovering() && state.layout.grid.contains(roll.pointer().hoverPoint().toInt())) {
        // Left of the timeline's start the position is held at zero, so the readout does not go
        // negative.
        const auto p = std::max<std::int64_t>(roll.geometry().positionAtX(roll.pointer().hoverPoint().x), 0);
        const auto bars = logic::formatBarsBeats(p, state.tempo);
        const auto time = logic::formatMinutesSeconds(p / state.tempo.sampleRate);
        const auto backendTime = logic::formatMinutesSeconds(p / roll.backendRate());
        const auto dot = juce::String::fromUTF8(" \u00B7 ");
        // Both units are given, with the ruler's own first.
        return state.rulerMode == 0 ? juce::String(bars) + dot + juce::String(backendTime)
                                    : juce::String(time) + dot + juce::String(bars);
    }
    return {};
}

} // namespace bt6::ui::midiview
