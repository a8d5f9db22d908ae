/*
 * Draws the browser's chrome with free functions that keep no state: the caller passes the look,
 * the boxes and the hovered index, and each call paints straight into the given context. The
 * bounds of a pill are measured from the same text that is painted, so a hit test made with those
 * bounds agrees with the picture. drawGlyph serves both the toolbar and the breadcrumb bar and
 * uses the colour that is set when it is called, so callers set the colour first.
 */
#include "ui/library/browse/ChromePainter.h"

#include "core/Utf8.h"
#include "ui/library/browse/PaneLayout.h"
#include "ui/widgets/theme/Paint.h"

namespace bt6::ui::library::browse {
namespace {

using C = ThemeColour;

// Sidebar row i starts at 76 + 26 * i, so row 2 starts at 128. Painting and placeRowAt share both
// numbers; if one of them changed alone, the row found would differ from the row drawn.
constexpr int placeTop = 76, placePitch = 26;

juce::Path strokeOf(std::initializer_list<juce::Point<float>> points)
{
    return polyline(points);
}

} // namespace

void drawGlyph(juce::Graphics& g, Glyph glyph, juce::Rectangle<float> box)
{
    // Glyphs are laid out on a square of 22 units around the centre and scaled by the shorter
    // side. A box of 44 by 33 gives u = 1.5, and the glyph is not stretched.
    const float u = std::min(box.getWidth(), box.getHeight()) / 22.0f;
    const float cx = box.getCentreX(), cy = box.getCentreY();
    const juce::PathStrokeType stroke(1.4f * u, juce::PathStrokeType::mitered, juce::PathStrokeType::rounded);
    juce::Path path;
    switch (glyph) {
    case Glyph::back: path = strokeOf({{cx + 2.5f * u, cy - 4 * u}, {cx - 1.5f * u, cy}, {cx + 2.5f * u, cy + 4 * u}}); break;
    case Glyph::forward: path = strokeOf({{cx - 2.5f * u, cy - 4 * u}, {cx + 1.5f * u, cy}, {cx - 2.5f * u, cy + 4 * u}}); break;
    case Glyph::up:
        path = strokeOf({{cx, cy + 4.5f * u}, {cx, cy - 4 * u}});
        // addPath starts a new sub-path, so no line joins the foot of the shaft to the arrow head.
        path.addPath(strokeOf({{cx - 4 * u, cy}, {cx, cy - 4 * u}, {cx + 4 * u, cy}}));
        break;
    case Glyph::house:
        path = strokeOf({{cx - 5 * u, cy + 0.5f * u}, {cx, cy - 4.5f * u}, {cx + 5 * u, cy + 0.5f * u}});
        path.addPath(strokeOf({{cx - 3.5f * u, cy - u}, {cx - 3.5f * u, cy + 4.5f * u}, {cx + 3.5f * u, cy + 4.5f * u},
                               {cx + 3.5f * u, cy - u}}));
        break;
    case Glyph::drive:
        path.addRoundedRectangle(cx - 5.5f * u, cy - 3.5f * u, 11 * u, 7 * u, 1.5f * u);
        // The drive strokes its outline here because its dot is filled, not stroked; going on to
        // the shared stroke below would draw the outline twice.
        g.strokePath(path, stroke);
        g.fillEllipse(cx + 2 * u, cy + 0.2f * u, 1.6f * u, 1.6f * u);
        return;
    case Glyph::none: return;
    }
    g.strokePath(path, stroke);
}

int pillWidth(const juce::String& text)
{
    return textWidthCeil(text, type::button) + 28;
}

void paintPill(juce::Graphics& g, juce::Rectangle<int> box, const juce::String& text)
{
    const auto shape = box.toFloat();
    // Half the height gives fully round ends, 14 for a pill 28 high; a smaller corner radius in
    // the theme wins.
    fillAndStrokeThemed(g, shape, std::min(shape.getHeight() / 2, Theme::cornerRadius), C::raised, C::outline);
    g.setColour(themeColour(C::text));
    g.setFont(makeFont(type::button));
    g.drawText(text, box, juce::Justification::centred, false);
}

juce::String importPillText()
{
    return core::utf8("+ IMPORT…");
}

juce::String sortPillText(bool ascending)
{
    return core::utf8(ascending ? "SORT ↑" : "SORT ↓");
}

juce::Rectangle<int> importPillBounds(int innerWidth)
{
    // The pill is aligned to the right and no wider than the inner width. With an inner width of
    // 300 and a pill of 90, x is 216 and the right edge 306, so the edge lies 6 past the inner
    // width whatever the text.
    const int width = std::min(pillWidth(importPillText()), innerWidth);
    return {innerWidth - width + 6, 4, width, 28};
}

juce::Rectangle<int> sortPillBounds(int innerWidth, bool importShown, bool ascending)
{
    // The import pill and a gap of 6 come off first. With an inner width of 300 and an import pill
    // of 90, room is 204, so this pill ends at 210 and the import pill starts at 216. A pane that
    // is too narrow gives a width of 0, not a negative one.
    const int room = std::max(0, importShown ? innerWidth - (pillWidth(importPillText()) + 6) : innerWidth);
    const int width = std::min(pillWidth(sortPillText(ascending)), room);
    return {room - width + 6, 4, width, 28};
}

void paintToolbar(juce::Graphics& g, const ToolbarLook& look)
{
    // Both arrays are indexed by button and hold four entries, so navButtonCount + 1 must not go
    // past 4. The house is drawn only in the compact look and has no disabled state.
    const bool enabled[] = {look.backEnabled, look.forwardEnabled, look.upEnabled, true};
    const Glyph glyphs[] = {Glyph::back, Glyph::forward, Glyph::up, Glyph::house};
    const int buttons = look.compact ? navButtonCount + 1 : navButtonCount;
    for (int i = 0; i < buttons; ++i) {
        const auto box = navButtonBounds(i).toFloat();
        // A disabled button gets no hover fill, even with the pointer on it.
        const bool hovered = look.hoverButton == i && enabled[i];
        if (hovered) {
            g.setColour(themeColour(C::raised));
            g.fillRoundedRectangle(box, std::min(14.0f, Theme::cornerRadius));
        }
        g.setColour(!enabled[i] ? themeColour(C::textMuted, 115) : themeColour(hovered ? C::textStrong : C::text));
        drawGlyph(g, glyphs[i], box);
    }
    if (look.importShown)
        paintPill(g, importPillBounds(look.innerWidth), importPillText());
    paintPill(g, sortPillBounds(look.innerWidth, look.importShown, look.ascending), sortPillText(look.ascending));
}

void paintCrumbBar(juce::Graphics& g, juce::Rectangle<int> bar, const std::vector<CrumbBox>& boxes, int hoverCrumb)
{
    fillAndStrokeThemed(g, bar.toFloat(), std::min(15.0f, Theme::cardRadius), C::well, C::outline);
    // Signed, so that an empty list gives -1 and the loop does not run.
    const int last = static_cast<int>(boxes.size()) - 1;
    for (int i = 0; i <= last; ++i) {
        const auto& box = boxes[static_cast<std::size_t>(i)];
        const auto b = box.bounds;
        const bool isLast = i == last;
        // The last crumb is the current folder and does not light up. The collapsed box keeps a
        // faint fill, which turns opaque under the pointer.
        if ((hoverCrumb == i && !isLast) || box.isCollapsed()) {
            const auto fill = b.toFloat().withTrimmedTop(4).withTrimmedBottom(4);
            g.setColour(themeColour(C::raised, hoverCrumb == i ? 255 : 153));
            g.fillRoundedRectangle(fill, std::min(fill.getHeight() / 2, Theme::cornerRadius));
        }
        auto labelArea = b;
        if (box.glyph != Glyph::none) {
            const int glyphWidth = std::min(b.getWidth(), 18);
            // A box of 22 makes one glyph unit one pixel. It may reach past the strip of 18 that
            // is taken off the label area, after which the label is centred in what remains.
            const auto glyphBox = juce::Rectangle<float>(22, 22).withCentre(
                {static_cast<float>(b.getX()) + glyphWidth / 2.0f, static_cast<float>(b.getCentreY())});
            g.setColour(themeColour(isLast ? C::textStrong : C::text));
            drawGlyph(g, box.glyph, glyphBox);
            labelArea.removeFromLeft(glyphWidth);
        }
        g.setColour(themeColour(isLast || box.isCollapsed() ? C::textStrong : C::text));
        g.setFont(makeFont(isLast ? type::noteStrong : type::bodySmall));
        g.drawText(box.label, labelArea, juce::Justification::centred, true);
        if (!isLast) {
            const float cy = static_cast<float>(b.getY()) + static_cast<float>(b.getHeight()) / 2;
            const float x = static_cast<float>(b.getRight());
            g.setColour(themeColour(C::textMuted));
            // The slash is centred 8 past the box, the middle of the gap of 16 that layoutCrumbs
            // leaves between boxes.
            g.drawLine(x + 9.5f, cy - 4, x + 6.5f, cy + 4, 1.2f);
        }
    }
}

int placeRowAt(int y)
{
    // Integer division rounds towards zero, so y = 60 would give -16 / 26 = 0 and pass for the
    // first row; hence the test against listTop. There is no upper limit: y = 130 gives row 2
    // however many places there are, so the caller must check the count.
    return y < listTop ? -1 : (y - placeTop) / placePitch;
}

bool isCurrentPlace(const PlaceEntry& place, bool favoritesMode, const juce::String& currentFolder)
{
    if (place.isHeader)
        return false;
    if (place.isFavorites)
        return favoritesMode;
    // Paths match without regard to case. A place without a path is not current, even when the
    // current folder is empty too.
    return !favoritesMode && place.path.isNotEmpty() && place.path.equalsIgnoreCase(currentFolder);
}

void paintPlaces(juce::Graphics& g, const std::vector<PlaceEntry>& places, bool favoritesMode,
                 const juce::String& currentFolder, int listHeight)
{
    g.setColour(themeColour(C::divider));
    g.fillRect(176, placeTop, 1, listHeight - 8);
    const int bottom = listTop + listHeight;
    for (std::size_t i = 0; i < places.size(); ++i) {
        const int top = placeTop + placePitch * static_cast<int>(i);
        // Stops at the first row that does not fit whole, so none is cut off at the bottom.
        // Headers take up a full row as well.
        if (top + placePitch > bottom)
            break;
        const auto& place = places[i];
        if (place.isHeader) {
            // JUCE takes extra kerning as a share of the font height, so 2 / 11 at height 11
            // spreads the letters by 2 pixels.
            auto font = juce::Font(juce::FontOptions(typefaceName, 11.0f, juce::Font::bold)).withExtraKerningFactor(2.0f / 11.0f);
            g.setFont(font);
            g.setColour(themeColour(C::textMuted));
            g.drawText(place.label, juce::Rectangle<int>(16, top + 4, 146, 20), juce::Justification::centredLeft, false);
            continue;
        }
        const bool current = isCurrentPlace(place, favoritesMode, currentFolder);
        if (current) {
            g.setColour(themeColour(C::raised));
            g.fillRoundedRectangle(6, static_cast<float>(top), 166, 24, std::min(12.0f, Theme::cornerRadius));
            g.setColour(themeColour(C::accent));
            g.fillRoundedRectangle(9, static_cast<float>(top + 6), 2, 12, 1.0f);
        }
        g.setColour(themeColour(current ? C::textStrong : C::text));
        g.setFont(makeFont(type::bodySmall));
        g.drawText(place.label, juce::Rectangle<int>(18, top, 142, 24), juce::Justification::centredLeft, true);
    }
}

} // namespace bt6::ui::library::browse
