/*
 * Draws the list's rows, header strip and scroll bar from values handed in, and keeps no state of
 * its own. paintRow works from back to front: background, icon, the right-hand columns, then the
 * tag and the name in the space left over. Columns come from rowColumns and headerCells, so moving
 * one means changing the layout and not the painting. The offsets inside a row are written for its
 * height of 27 px, with 13.5 as the middle.
 */
#include "ui/library/browse/RowPainter.h"

#include "core/text/ByteSize.h"
#include "core/Utf8.h"
#include "ui/widgets/theme/Paint.h"

#include <cstdio>

namespace bt6::ui::library::browse {
namespace {

using C = ThemeColour;

constexpr std::uint8_t hoverAlpha = 0x73, folderToneAlpha = 0xE6, pillOutlineAlpha = 0x8C;

juce::Colour toneOf(const Entry& entry)
{
    // Missing comes before the kind, so a file that is gone loses its accent or audio colour.
    if (entry.missing)
        return themeColour(C::textMuted);
    switch (entry.kind) {
    case EntryKind::folder: return themeColour(C::textStrong, folderToneAlpha);
    case EntryKind::qub: return themeColour(C::accent);
    default: return themeColour(C::positive);
    }
}

void text(juce::Graphics& g, const juce::String& words, const TypeSpec& spec, juce::Colour colour,
          juce::Rectangle<int> area, juce::Justification justification, bool ellipsis = false)
{
    g.setColour(colour);
    g.setFont(makeFont(spec));
    g.drawText(words, area, justification, ellipsis);
}

void paintAudioGlyph(juce::Graphics& g, juce::Rectangle<float> box, juce::Colour colour, float centreY)
{
    // Five bars fill a 16 px box evenly: 0.8 + 4 × 3.2 + 1.6 = 15.2, which leaves 0.8 px on the
    // right as on the left. Heights are shares of the tallest bar and are centred on centreY; the
    // box gives only the x position.
    constexpr float heights[] = {0.35f, 0.7f, 1.0f, 0.55f, 0.3f};
    constexpr float tallest = 11.2f, barWidth = 1.6f, pitch = 3.2f, inset = 0.8f;
    g.setColour(colour);
    for (int i = 0; i < 5; ++i) {
        const float h = heights[i] * tallest;
        g.fillRoundedRectangle(box.getX() + inset + pitch * static_cast<float>(i), centreY - h / 2, barWidth, h, 1.0f);
    }
}

void paintHeaderCell(juce::Graphics& g, juce::Rectangle<int> cell, const juce::String& label, bool current,
                     bool ascending, juce::Justification justification)
{
    // The arrows are not ASCII, so they go through the UTF-8 conversion and not straight into a
    // JUCE string.
    const auto words = current ? label + core::utf8(ascending ? " ↑" : " ↓") : label;
    text(g, words, type::caps, themeColour(current ? C::textStrong : C::textMuted), cell, justification);
}

} // namespace

juce::String sizeText(std::int64_t bytes)
{
    // Negative sizes become 0 before the cast; -1 would otherwise turn into the largest unsigned
    // value.
    return core::byteSizeText(static_cast<std::uint64_t>(std::max<std::int64_t>(bytes, 0)));
}

juce::String dateText(std::int64_t msSince1970)
{
    // Local time, in the same 16-character pattern that dateColumnWidth measures. A longer format
    // needs a wider column there.
    return juce::Time(msSince1970).formatted("%Y-%m-%d %H:%M");
}

NameAndTag nameAndTag(const Entry& entry, juce::Rectangle<int> nameArea, const std::optional<UpdateTag>& tag)
{
    // Without a tag to show, the name gets the whole area and the tag rectangle is empty, which is
    // what paintRow tests before it reads the tag.
    if (entry.kind != EntryKind::qub || !tag || tag->text.isEmpty())
        return {nameArea, {}};
    return splitNameAndTag(nameArea, textWidthCeil(tag->text, type::caps));
}

juce::Colour nameColour(const Entry& entry, bool selected)
{
    if (entry.missing)
        return themeColour(selected ? C::text : C::textMuted);
    if (entry.isFolder())
        return selected ? themeColour(C::textStrong) : toneOf(entry);
    // The name is the kind's colour blended towards the strong text colour. A selected row moves
    // only a quarter of the way, so it keeps more of its tone than an unselected one.
    return toneOf(entry).interpolatedWith(themeColour(C::textStrong), selected ? 0.25f : 0.45f);
}

void paintFolderGlyph(juce::Graphics& g, juce::Rectangle<float> box)
{
    const float x = box.getX(), y = box.getY(), w = box.getWidth(), h = box.getHeight();
    juce::Path tab;
    // The tab reaches from y + 1 to y + 5 and the body starts at y + 4. The body is filled second
    // and covers the tab's lower edge, so no seam shows between them.
    tab.addRoundedRectangle(x, y + 1, w * 0.42f, 4.0f, std::min(0.21f * w, 1.5f), std::min(0.21f * w, 1.5f), true,
                            true, false, false);
    g.setColour(themeColour(C::text, 0xBF));
    g.fillPath(tab);
    g.setColour(themeColour(C::text));
    g.fillRoundedRectangle(x, y + 4, w, h - 5, 2.0f);
    g.setColour(themeColour(C::backgroundAlt, 0xE6));
    g.fillRect(x + 1, y + 6, w - 2, 1.0f);
}

void paintRow(juce::Graphics& g, const Entry& entry, int rowTop, int listWidth, const RowLook& look)
{
    const auto y = static_cast<float>(rowTop);
    const auto shape = juce::Rectangle<float>(4, y, static_cast<float>(listWidth - 8), rowHeight);
    // At 13.5, half the row's height, the ends are full half circles; a larger theme radius has no
    // further effect.
    const float corner = std::min(13.5f, Theme::cornerRadius);
    // Selection wins over hover. Its accent bar is 17 px high with 5 px above and below it.
    if (look.selected) {
        g.setColour(themeColour(C::raised));
        g.fillRoundedRectangle(shape, corner);
        g.setColour(themeColour(C::accent));
        g.fillRoundedRectangle(6, y + 5, 2, 17, 1.0f);
    } else if (look.hovered) {
        g.setColour(themeColour(C::raised, hoverAlpha));
        g.fillRoundedRectangle(shape, corner);
    }

    const auto tone = toneOf(entry);
    const juce::Rectangle<float> iconBox{16, y + 6.5f, 16, 14};
    if (entry.isFolder())
        paintFolderGlyph(g, iconBox);
    else if (entry.kind == EntryKind::qub) {
        g.setColour(themeColour(entry.missing ? C::textMuted : C::accent));
        // An 8 px dot at (20, y + 9.5) shares its centre, (24, y + 13.5), with the icon box used
        // for the other kinds.
        g.fillEllipse(20, y + 9.5f, 8, 8);
    }
    else
        paintAudioGlyph(g, iconBox, themeColour(entry.missing ? C::textMuted : C::positive), y + 13.5f);

    const auto columns = rowColumns(entry, rowTop, listWidth, look.layout);
    const auto muted = themeColour(C::textMuted);
    if (!entry.isFolder() && !look.layout.compact) {
        // The word takes the date's place and the size stays blank, as the full layout has no
        // column of its own for it.
        if (entry.missing) {
            text(g, "Missing", type::small, muted, columns.date, juce::Justification::centredLeft);
        } else {
            text(g, sizeText(entry.size), type::small, muted, columns.size, juce::Justification::centredRight);
            text(g, dateText(entry.modified), type::small, muted, columns.date, juce::Justification::centredLeft);
        }
    }
    if (!entry.isFolder() && look.layout.matchColumn) {
        const auto justification = look.layout.compact ? juce::Justification::centredRight
                                                       : juce::Justification::centredLeft;
        // No score and a negative score both draw the dash, while 0 is a real score and reads
        // "0%".
        if (look.matchPercent && *look.matchPercent >= 0)
            text(g, juce::String(*look.matchPercent) + "%", type::noteStrong, themeColour(C::textStrong), columns.fourth,
                 justification);
        else
            text(g, core::utf8("—"), type::noteStrong, muted, columns.fourth, justification);
    } else if (!entry.isFolder()) {
        const auto words = typePillText(entry);
        const int pillWidth = textWidthCeil(words, type::chip) + 12;
        // In the full layout a pill that fits starts at the column's left edge, and a wider one is
        // centred and spills over evenly: in a 52 px column a 40 px pill shifts by 0 and a 60 px
        // pill by -4. In the compact layout the right edges line up instead.
        const int x = look.layout.compact ? columns.fourth.getRight() - pillWidth
                                          : columns.fourth.getX() + std::min(0, (columns.fourth.getWidth() - pillWidth) / 2);
        // The half-pixel inset puts the 1 px outline on whole pixels, so it stays sharp.
        const juce::Rectangle<float> pill{static_cast<float>(x) + 0.5f, y + 4.5f, static_cast<float>(pillWidth) - 1.0f,
                                          17.0f};
        g.setColour(tone.withAlpha(static_cast<std::uint8_t>(pillOutlineAlpha)));
        g.drawRoundedRectangle(pill, std::min(9.0f, Theme::smallRadius), 1.0f);
        text(g, words, type::chip, tone, pill.toNearestInt(), juce::Justification::centred);
    }
    if (look.layout.compact && entry.missing)
        text(g, "Missing", type::small, muted, columns.missing, juce::Justification::centredRight);

    if (entry.isFolder()) {
        if (!look.layout.compact)
            text(g, dateText(entry.modified), type::small, muted, columns.date, juce::Justification::centredLeft);
        // The x around which the chevron is drawn. In a compact list 300 px wide it is 282, inside
        // the chevron column of 272 to 286; in the full layout it follows the column's left edge.
        const float m = look.layout.compact ? static_cast<float>(std::max(0, listWidth - 28) + 14 - 4)
                                            : static_cast<float>(columns.chevron.getX() + 3);
        g.setColour(muted);
        g.strokePath(polyline({{m - 2, y + 9.5f}, {m + 1.5f, y + 13}, {m - 2, y + 16.5f}}), juce::PathStrokeType(1.2f));
    }

    const auto split = nameAndTag(entry, columns.name, look.tag);
    // A non-empty rectangle also means that look.tag holds a value, so it can be read here without
    // another test.
    if (!split.tag.isEmpty()) {
        const auto tagShape = split.tag.toFloat().reduced(0.5f);
        g.setColour(themeColour(look.tag->inProgress ? C::outline : C::accent));
        g.drawRoundedRectangle(tagShape, std::min(tagShape.getHeight() / 2, Theme::pillRadius), 1.0f);
        text(g, look.tag->text, type::caps, themeColour(look.tag->inProgress ? C::text : C::textStrong), split.tag,
             juce::Justification::centred);
    }

    const auto name = core::utf8(entry.name);
    auto nameArea = split.name;
    if (entry.subtitle.empty()) {
        text(g, name, type::body, nameColour(entry, look.selected), nameArea, juce::Justification::centredLeft, true);
        return;
    }
    // The name takes its own width first, and the subtitle gets the rest after an 8 px gap if more
    // than 23 px remain. In a 200 px area a 120 px name leaves 72 px for it, while a 170 px name
    // leaves 22 and the subtitle is dropped.
    const int ownWidth = std::min(nameArea.getWidth(), textWidthCeil(name, type::body));
    text(g, name, type::body, nameColour(entry, look.selected), nameArea.removeFromLeft(ownWidth),
         juce::Justification::centredLeft, true);
    nameArea.removeFromLeft(8);
    if (nameArea.getWidth() > 23)
        text(g, core::utf8(entry.subtitle), type::small, muted, nameArea, juce::Justification::centredLeft, true);
}

void paintHeaderStrip(juce::Graphics& g, int top, int listWidth, SortKey key, bool ascending, bool matchColumn)
{
    const auto cells = headerCells(top, listWidth);
    const auto left = juce::Justification::centredLeft;
    paintHeaderCell(g, cells.name, "NAME", key == SortKey::name, ascending, left);
    // The match heading never carries an arrow. While it replaces "TYPE", a list sorted by type
    // shows no arrow at all.
    if (matchColumn)
        text(g, "MATCH", type::caps, themeColour(C::textMuted), cells.fourth, left);
    else
        paintHeaderCell(g, cells.fourth, "TYPE", key == SortKey::type, ascending, left);
    paintHeaderCell(g, cells.modified, "MODIFIED", key == SortKey::modified, ascending, left);
    // Aligned right, as the sizes in the rows are.
    paintHeaderCell(g, cells.size, "SIZE", key == SortKey::size, ascending, juce::Justification::centredRight);
}

void paintScrollBar(juce::Graphics& g, int listWidth, int visibleHeight, const ScrollThumb& thumb)
{
    if (!thumb.needed)
        return;
    const auto width = static_cast<float>(listWidth);
    g.setColour(themeColour(C::outline, 0x40));
    g.fillRoundedRectangle(width - 6.5f, 3, 3, static_cast<float>(visibleHeight - 6), 1.5f);
    g.setColour(themeColour(C::outlineHover, 0x99));
    g.fillRoundedRectangle(width - 8, thumb.top, 6, thumb.height, 3.0f);
}

} // namespace bt6::ui::library::browse
