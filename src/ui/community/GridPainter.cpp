/*
 * Draws the grid from a finished GridLayout and the model's rows, changing neither. paintCard()
 * goes from back to front: panel, wave band, pills and play button, then the text column and the
 * bottom line, where the get button is placed first and paintCardFooter() receives the width left
 * of it. The button rectangles come from the same functions that gridHitAt() calls, so moving a
 * button here alone would part it from its click area. paintShareCard() serves the empty list and
 * hands its button's box back for later hit tests.
 */
#include "ui/community/GridPainter.h"

#include "core/Utf8.h"
#include "ui/community/DrawingKit.h"
#include "ui/widgets/theme/Glyphs.h"
#include "ui/widgets/theme/Paint.h"

#include <cmath>

namespace bt6::ui::community {
namespace {

constexpr TypeSpec titleType{11.0f, 700, 2.0f};
constexpr TypeSpec subtitleType = type::bodySmall;
constexpr TypeSpec seeAllType{10.5f, 700, 1.5f};
constexpr TypeSpec noteType = type::body;
constexpr TypeSpec pillType = type::caps;
constexpr TypeSpec nameType = type::heading;
constexpr TypeSpec lineType = type::bodySmall;
constexpr TypeSpec statValueType = type::bodyStrong;
constexpr TypeSpec statLabelType = type::small;
constexpr TypeSpec actionType = type::buttonSmall;
constexpr juce::uint32 drumPillFill = 0xFF050C19;
// About 72 % opaque. The 8-bit type selects the 0 to 255 overload of juce::Colour::withAlpha(); a
// plain int would be ambiguous with the float one.
constexpr std::uint8_t drumPillAlpha = 0xB8;
constexpr int waveBandHeight = 98;

// Sets colour and font on each call, so callers need not care what was drawn before, but both stay
// set on the context afterwards.
void drawIn(juce::Graphics& g, const juce::String& s, juce::Rectangle<float> box, const TypeSpec& spec,
    ThemeColour colour, juce::Justification justification, bool ellipsis)
{
    g.setColour(themeColour(colour));
    g.setFont(makeFont(spec));
    g.drawText(s, box, justification, ellipsis);
}

juce::Rectangle<float> toFloat(juce::Rectangle<int> r)
{
    return r.toFloat();
}

// An empty key means that nothing plays, so it must not match a row whose own url is empty.
bool isPlaying(const logic::QubSummary& row, const std::string& previewKey)
{
    return row.preview && !previewKey.empty() && row.preview->url == previewKey;
}

} // namespace

void paintSectionHeads(juce::Graphics& g, const GridLayout& layout, int width)
{
    for (const auto& section : layout.sections) {
        if (section.dividerY >= 0) {
            g.setColour(themeColour(ThemeColour::divider));
            g.fillRect(GridLayout::left, section.dividerY, width - 36, 1);
        }
        const auto titleBox = toFloat(section.titleBox);
        drawIn(g, section.title, titleBox, titleType, ThemeColour::text, juce::Justification::centredLeft, false);
        if (section.subtitle.isNotEmpty()) {
            // The subtitle follows the measured title by 10 px. A long title can use up the box,
            // and the clamp then leaves a width of 0 instead of a negative one.
            const float x = titleBox.getX() + textWidth(section.title, titleType) + 10.0f;
            drawIn(g, section.subtitle, {x, titleBox.getY(), std::max(titleBox.getRight() - x, 0.0f), titleBox.getHeight()},
                subtitleType, ThemeColour::textMuted, juce::Justification::centredLeft, false);
        }
        // Drawn for each section, even one that shows a note in place of cards, because
        // gridHitAt() tests the box in both cases.
        drawIn(g, juce::String::fromUTF8("SEE ALL \xe2\x80\xba"), toFloat(section.seeAllBox), seeAllType,
            ThemeColour::textMuted, juce::Justification::centredRight, false);
        if (section.note.isNotEmpty())
            drawIn(g, section.note, toFloat(section.noteBox), noteType, ThemeColour::textMuted,
                juce::Justification::centredLeft, true);
    }
}

void paintCard(juce::Graphics& g, const logic::CommunityModel& model, const GridCard& card, bool hovered,
    const std::string& previewKey)
{
    const auto* row = model.findQub(card.id);
    if (row == nullptr)
        return;
    const auto b = toFloat(card.bounds);
    const float x = b.getX(), y = b.getY(), w = b.getWidth(), h = b.getHeight();
    const bool playing = isPlaying(*row, previewKey);
    const float radius = cornerRadiusFor(b);

    // Playing outranks hovering: a hovered card that plays keeps the accent outline.
    fillAndStrokeThemed(g, b, radius, ThemeColour::raised,
        playing ? ThemeColour::accent : hovered ? ThemeColour::outlineHover : ThemeColour::divider);

    {
        // The block bounds the clip: when it ends the saved state comes back, and the pills and
        // text below are drawn unclipped.
        juce::Graphics::ScopedSaveState saved(g);
        const juce::Rectangle<float> band{x + 1.0f, y + 1.0f, std::max(0.0f, w - 2.0f), waveBandHeight};
        juce::Path clip;
        // Only the top corners are rounded, as the band's lower edge lies inside the card. The
        // band sits 1 px inside the outline, hence the radius smaller by 1.
        clip.addRoundedRectangle(band.getX(), band.getY(), band.getWidth(), band.getHeight(), radius - 1.0f,
            radius - 1.0f, true, true, false, false);
        g.reduceClipRegion(clip);
        g.setColour(themeColour(ThemeColour::plot));
        g.fillRect(band);
        // The wave runs from y + 5 to y + 95, which leaves 4 px of the band free above and below.
        drawPreviewWave(g, {x + 1.0f, y + 5.0f, std::max(0.0f, w - 2.0f), 90.0f}, row->wave, drumKindColour(row->drum),
            0.3f);
    }
    g.setColour(themeColour(ThemeColour::divider));
    g.fillRect(juce::Rectangle<float>{x + 1.0f, y + 100.0f, w - 2.0f, 1.0f});

    drawDrumPill(g, {x + 10.0f, y + 10.0f, drumPillWidth(row->drum), 22.0f}, row->drum,
        juce::Colour(drumPillFill).withAlpha(drumPillAlpha));

    // Zero is a real result and shows "0% MATCH"; only a negative value hides the pill.
    if (card.matchPercent >= 0) {
        const auto label = juce::String(card.matchPercent) + "% MATCH";
        const float pw = textWidth(label, pillType) + 18.0f;
        drawPill(g, {x + w - 10.0f - pw, y + 10.0f, pw, 22.0f}, label, pillType, themeColour(ThemeColour::textOnAccent),
            themeColour(ThemeColour::accent), themeColour(ThemeColour::accent));
    }
    if (row->preview)
        drawPlayButton(g, toFloat(cardPlayButton(card.bounds)), playing, true);

    // The text column gives each box what is left of the card's height.
    const float columnX = x + 12.0f, columnW = std::max(0.0f, w - 24.0f);
    // A 252 px card has 142 px here. The name takes 110 to 131, the author 131 to 150, a gap ends
    // at 156 and the figures end at 196, 16 px above the get button at 212.
    float top = y + 110.0f, remaining = std::max(0.0f, h - 110.0f);
    // Hands out the next box from the top. Once the height is used up the boxes shrink to 0
    // instead of running out of the card, so the order of the calls is the order on screen.
    auto take = [&](float height) {
        const float got = std::min(remaining, height);
        const juce::Rectangle<float> box{columnX, top, columnW, got};
        top += got;
        remaining -= got;
        return box;
    };
    drawIn(g, core::utf8(row->name), take(21.0f), nameType, ThemeColour::textStrong, juce::Justification::centredLeft,
           true);
    const auto author = take(19.0f);
    drawIn(g, "by", author, lineType, ThemeColour::textMuted, juce::Justification::centredLeft, false);
    // Measured with its trailing space, which makes the gap between "by" and the handle.
    const float by = std::ceil(textWidth("by ", lineType));
    // Starting at 13 + by and taking w - 25 - by, the handle ends 12 px from the card's right
    // edge, level with the name above.
    drawIn(g, core::utf8(row->handle),
           {x + 13.0f + by, author.getY(), std::max(0.0f, w - 25.0f - by), author.getHeight()}, lineType,
           ThemeColour::text, juce::Justification::centredLeft, true);
    take(6.0f);
    const auto strip = take(40.0f);
    const float sh = strip.getHeight();
    // 36 is two 12 px margins and three 4 px gaps. A 200 px card gives 164 / 4 = 41, with cells at
    // 12, 57, 102 and 147; the division drops up to 3 px, which stay free on the right.
    const int cellW = static_cast<int>(w - 36.0f) / 4;
    const std::pair<const char*, std::string> cells[] = {
        {"ARTIC.", std::to_string(row->stats.articulations)},
        {"DYNAMIC", std::to_string(row->stats.dynamic_groups)},
        {"ROUND R.", std::to_string(row->stats.round_robins)},
        {"SAMPLES", logic::formatShortCount(row->stats.samples)},
    };
    for (int i = 0; i < 4; ++i) {
        const juce::Rectangle<float> cell{x + 12.0f + static_cast<float>(i * (cellW + 4)), strip.getY(),
            static_cast<float>(cellW), sh};
        fillAndStrokeThemed(g, cell, 0.7f * cornerRadiusFor(cell), ThemeColour::well, ThemeColour::divider);
        drawIn(g, core::utf8(cells[i].second), {cell.getX(), strip.getY() + 2.0f, cell.getWidth(), 24.0f},
               statValueType, ThemeColour::textStrong, juce::Justification::centred, false);
        // A full 40 px strip leaves 40 - 22 - 3 = 15 for the label. The inner and outer clamps
        // keep the height at 0 or more when the strip was cut short.
        drawIn(g, cells[i].first,
            {cell.getX(), strip.getY() + 22.0f, cell.getWidth(), std::max(0.0f, std::max(0.0f, sh - 22.0f) - 3.0f)},
            statLabelType, ThemeColour::textMuted, juce::Justification::centred, false);
    }

    const auto action = model.actionFor(card.id);
    const auto label = core::utf8(model.getLabelFor(card.id));
    const auto pill = actionPillBounds(card.bounds, label, action);
    drawActionPill(g, pill, action, label, actionType, model.downloadStateOf(card.id).progress);
    // Starts 12 px inside the card, which paintCardFooter() relies on, and ends 6 px before the
    // get button. A wider button therefore narrows the footer.
    paintCardFooter(g, {x + 12.0f, pill.getY(), pill.getX() - x - 18.0f, 28.0f}, *row);
}

// Lays its parts out from left to right, moving `at` past each one. Only the counts at the end
// give way to a narrow footer: they get what is left and end in an ellipsis.
void paintCardFooter(juce::Graphics& g, juce::Rectangle<float> footer, const logic::QubSummary& row)
{
    const float x = footer.getX() - 12.0f; // the card's left edge
    const float pillY = footer.getY();
    // The star shows only whether there are ratings at all, full or empty; the value is in the
    // text beside it.
    drawRatingStar(g, {x + 18.0f, pillY + 14.0f}, 6.0f, row.rating.count > 0 ? 1.0f : 0.0f);
    float at = x + 27.0f;
    const auto rating = core::utf8(logic::formatRating(row.rating)) + juce::String::fromUTF8(" \xc2\xb7 ");
    const float ratingW = textWidth(rating, lineType);
    drawIn(g, rating, {at, pillY, ratingW + 1.0f, 28.0f}, lineType, ThemeColour::text, juce::Justification::centredLeft,
        false);
    at += ratingW;
    g.setColour(themeColour(ThemeColour::text));
    g.fillPath(glyphPath(GlyphKind::heart, {at, pillY, 12.0f, 28.0f}, 11.0f));
    at += 14.0f;
    const auto counts =
        core::utf8(logic::formatShortCount(row.likes) + " \xc2\xb7 " + logic::formatShortCount(row.gets));
    drawIn(g, counts, {at, pillY, std::max(0.0f, footer.getRight() - at), 28.0f}, lineType, ThemeColour::text,
        juce::Justification::centredLeft, true);
}

juce::Rectangle<int> paintShareCard(juce::Graphics& g, const logic::CommunityModel& model, juce::Rectangle<int> area,
    bool canShare)
{
    const auto a = area;
    // The text sits 20 px above the middle. In an area 400 high it covers 168 to 192, and the
    // button below covers 207 to 237.
    drawIn(
        g, core::utf8(model.emptyText()),
        juce::Rectangle<int>{a.getX() + 20, a.getY() + (a.getHeight() - 24) / 2 - 20, a.getWidth() - 40, 24}.toFloat(),
        nameType, ThemeColour::textStrong, juce::Justification::centred, true);
    // The empty rectangle contains no point, so a hit test given this result cannot report a share
    // press.
    if (!canShare)
        return {};
    const juce::String label = "+ SHARE A QUB";
    const int bw = static_cast<int>(std::ceil(textWidth(label, pillType))) + 30;
    const juce::Rectangle<int> box{a.getX() + a.getWidth() / 2 - bw / 2, a.getY() + a.getHeight() / 2 + 7, bw, 30};
    drawPill(g, box.toFloat(), label, pillType, themeColour(ThemeColour::textStrong), themeColour(ThemeColour::accent),
        themeColour(ThemeColour::accentWash));
    return box;
}

} // namespace bt6::ui::community
