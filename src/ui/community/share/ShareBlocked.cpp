/*
 * Tells the user which samples belong to a store library and offers the ways on. The sheet sets
 * panelBounds first; resized and paint then work out the same column positions from it separately,
 * so a number changed in one has to change in the other. refresh turns the model and the filled
 * hooks into button states and shows or hides the ask card. The buttons only call hooks, so what
 * happens next is decided outside this component.
 */
#include "ui/community/share/ShareBlocked.h"

#include "ui/community/share/SheetPieces.h"
#include "ui/widgets/theme/Paint.h"

#include <algorithm>

namespace bt6::ui::community {
namespace {

constexpr TypeSpec smallType = type::bodySmall;
// Dots are 9 wide with 3 between them, so n dots in a row take 12n - 3 pixels; drawMatchList
// counts on this.
constexpr int dotPitch = 12, dotSize = 9;
constexpr float dotRadius = 1.8f;

struct OptionRow {
    const char* title;
    const char* description; ///< null: the model's explanation
};

// The order is shared with the buttons array in resized: row n's text stands beside button n.
// paint also treats row 0 as the one that can light up. Titles and descriptions hold UTF-8 bytes,
// so they go through core::utf8 before they are drawn.
const OptionRow optionRows[] = {
    {"Share without them", nullptr},
    {"Replace them in the QUB editor",
     "Opens the QUB editor on this QUB with those samples selected, so you can swap in your own recordings."},
    {"I think this is a mistake", "Write to support with the QUB\xE2\x80\x99s name and we\xE2\x80\x99ll look into it."},
};

void fillDotAt(juce::Graphics& g, float x, float y, juce::Colour colour)
{
    g.setColour(colour);
    g.fillRoundedRectangle(x, y, static_cast<float>(dotSize), static_cast<float>(dotSize), dotRadius);
}

} // namespace

void drawBlockedShield(juce::Graphics& g, juce::Rectangle<float> b)
{
    // Points are fractions of the box, so the outline scales with it, while the stroke and the
    // width of the mark stay fixed. In a 24 by 24 box at the origin the tip is at (12, 0), the
    // shoulders at y 4.32, the sides curve in from y 10.8 and meet at (12, 24). The mark's bar
    // runs from y 7.2 to 14.88 and its dot starts at 16.8.
    const float bx = b.getX(), by = b.getY(), bw = b.getWidth(), bh = b.getHeight(), cx = bx + bw / 2.0f;
    juce::Path shield;
    shield.startNewSubPath(cx, by);
    shield.lineTo(bx + bw, by + 0.18f * bh);
    shield.lineTo(bx + bw, by + 0.45f * bh);
    shield.quadraticTo(bx + bw, by + 0.85f * bh, cx, by + bh);
    shield.quadraticTo(bx, by + 0.85f * bh, bx, by + 0.45f * bh);
    shield.lineTo(bx, by + 0.18f * bh);
    shield.closeSubPath();
    g.setColour(themeColour(ThemeColour::warning));
    g.strokePath(shield, roundStroke(1.6f));
    g.fillRect(juce::Rectangle<float>(cx - 0.8f, by + 0.3f * bh, 1.6f, 0.32f * bh));
    g.fillEllipse(cx - 1.1f, by + 0.7f * bh, 2.2f, 2.2f);
}

ShareBlocked::ShareBlocked(logic::ShareSheetModel& shared, ShareSheetHooks& sheetHooks)
    : model(shared), hooks(sheetHooks)
{
    setName("Store samples found");
    setInterceptsMouseClicks(false, true);
    // The model is asked again at the click, because it may have changed since refresh last set
    // the button's enabled state.
    shareWithoutButton.onClick = [this] {
        if (model.canShareWithout() && hooks.shareWithoutStoreSamples)
            hooks.shareWithoutStoreSamples();
    };
    openEditorButton.onClick = [this] {
        if (hooks.openInEditor)
            hooks.openInEditor();
    };
    contactButton.onClick = [this] {
        if (hooks.contactSupport)
            hooks.contactSupport();
    };
    askCard.onAccept = [this] {
        if (hooks.loadAndEdit)
            hooks.loadAndEdit();
    };
    // The notice has to be cleared before refresh, since the card's visibility follows it; with
    // the text still there the card would come straight back.
    askCard.onCancel = [this] {
        model.notice.clear();
        refresh();
    };
    addAndMakeVisible(shareWithoutButton);
    addAndMakeVisible(openEditorButton);
    addAndMakeVisible(contactButton);
    // Added hidden, and last so that it lies above the buttons; refresh shows it once the model
    // has a notice.
    addChildComponent(askCard);
}

void ShareBlocked::refresh()
{
    // This state also decides whether paint lights the first option's row, so the repaint below is
    // needed even when nothing else changed.
    shareWithoutButton.setEnabled(model.canShareWithout() && hooks.shareWithoutStoreSamples != nullptr);
    openEditorButton.setEnabled(hooks.openInEditor != nullptr);
    // Without a support address there is no one to write to.
    contactButton.setVisible(hooks.contactSupport != nullptr);
    askCard.setBody(model.notice);
    askCard.setVisible(!model.notice.empty());
    // Brought above the buttons it has to cover, without taking the keyboard focus.
    if (askCard.isVisible())
        askCard.toFront(false);
    // Called directly because panelBounds is a plain field: a new value there triggers no layout
    // when the component's own size stays the same.
    resized();
    repaint();
}

void ShareBlocked::resized()
{
    // Set before the check for an empty panel, so the ask card covers the whole component even
    // when there is no panel to lay out.
    askCard.setBounds(getLocalBounds());
    const auto p = panelBounds;
    if (p.isEmpty())
        return;
    // The right column starts 502 from the panel's left edge and ends 32 before its right edge: a
    // panel 1000 wide gives c = 466. Narrow panels give 0, not a negative width.
    const int e = p.getX() + 502, c = std::max(0, p.getWidth() - 534);
    widgets::B6Button* buttons[] = {&shareWithoutButton, &openEditorButton, &contactButton};
    for (int i = 0; i < 3; ++i) {
        const int w = buttons[i]->bestWidth();
        // Right-aligned 16 inside the option's row. Rows start at 318 + 84 * i and are 74 high, so
        // a 36 high button is centred at 318 + 19 = 337.
        buttons[i]->setBounds(e + c - 16 - w, p.getY() + 337 + 84 * i, w, 36);
    }
}

void ShareBlocked::paint(juce::Graphics& g)
{
    const auto p = panelBounds;
    if (p.isEmpty())
        return;
    // The height between the 76 above the side panel and the 70 kept below it for the closing
    // line.
    const int G = std::max(0, p.getHeight() - 146);
    drawSidePanel(g, {p.getX(), p.getY() + 76, p.getWidth(), G}, 470);
    drawMatchList(g, {p.getX() + 28, p.getY() + 102, 414, std::max(0, G - 52)});

    const int e = p.getX() + 502, c = std::max(0, p.getWidth() - 534);
    // i is the height the upper part of the right column may use and j the heading's share of it,
    // at most 78. Every later height is cut from these, so a low panel shrinks the pieces in turn
    // and none goes negative.
    const int t = p.getY() + 104, i = std::max(0, G - 56), j = std::min(i, 78);
    g.setColour(themeColour(ThemeColour::warning, 36));
    g.fillRoundedRectangle(static_cast<float>(e), p.getY() + 106.0f, 44.0f, 44.0f,
                           std::min(22.0f, Theme::cornerRadius));
    // An inset of 10 on each side centres the 24 wide shield in the 44 wide tile.
    drawBlockedShield(g, {e + 10.0f, p.getY() + 116.0f, 24.0f, 24.0f});
    paintText(g, core::utf8(model.excludedCountText()), type::title, ThemeColour::textStrong,
              {e + 60, t, std::max(0, c - 60), std::min(j, 26)}, juce::Justification::centredLeft, Overflow::Ellipsis);
    g.setColour(themeColour(ThemeColour::text));
    g.setFont(makeFont(smallType));
    g.drawFittedText("They match a library sold in the Brontal Store. Store libraries are yours to use in your music, "
                     "but not to share. Nothing was published.",
                     {e + 60, t + std::min(j, 26), std::max(0, c - 60), std::max(0, std::min(j - 26, 44))},
                     juce::Justification::topLeft, 2, 1.0f);

    // The gap is served first, then the box takes up to 78. With G = 500, i is 444 and below is
    // 366, so the gap is 12 and the box is full; with G = 150, below is 16 and the box gets 4. At
    // full size the label under the box ends at 104 + 78 + 12 + 78 + 20 + 16 = 308, which leaves
    // 10 before the first row at 318.
    const int below = i - j, gap = std::min(below, 12);
    const juce::Rectangle<int> box(e, t + j + gap, c, std::max(0, std::min(below - gap, 78)));
    fillAndStrokeThemed(g, box.toFloat(), Theme::cornerRadius, ThemeColour::raised, ThemeColour::divider);
    auto inner =
        juce::Rectangle<int>(box.getX() + 16, box.getY() + 12, std::max(0, c - 32), std::max(0, box.getHeight() - 12));
    drawSectionLabel(g, sliceTop(inner, 16), "MATCHES", static_cast<int>(ThemeColour::textMuted));
    paintText(g, "A Brontal Store library", type::body, ThemeColour::textStrong, sliceTop(inner, 22),
              juce::Justification::centredLeft, Overflow::Ellipsis);
    paintText(g, core::utf8(model.excludedWhereText()), smallType, ThemeColour::textMuted, sliceTop(inner, 20),
              juce::Justification::centredLeft, Overflow::Ellipsis);
    drawSectionLabel(g, {e, box.getBottom() + 20, c, 16}, "WHAT YOU CAN DO", static_cast<int>(ThemeColour::textMuted));

    // Text starts 16 inside the row and stops 24 before the first button. All three rows use that
    // button's width, which resized must have set already. With c = 466 and a button 180 wide, 230
    // remain.
    const int reserve = std::max(0, c - 32 - shareWithoutButton.getWidth() - 24);
    for (int row = 0; row < 3; ++row) {
        const juce::Rectangle<int> area(e, p.getY() + 318 + 84 * row, c, 74);
        const bool lit = row == 0 && shareWithoutButton.isEnabled();
        g.setColour(themeColour(lit ? ThemeColour::accentWash : ThemeColour::raised));
        g.fillRoundedRectangle(area.toFloat(), Theme::cornerRadius);
        g.setColour(lit ? themeColour(ThemeColour::accent, 128) : themeColour(ThemeColour::divider));
        // The half-pixel inset centres the one-pixel outline on whole pixels, hence c - 1 and 73
        // instead of c and 74.
        g.drawRoundedRectangle(area.getX() + 0.5f, area.getY() + 0.5f, std::max(0.0f, c - 1.0f), 73.0f,
                               Theme::cornerRadius, 1.0f);
        const auto& option = optionRows[row];
        paintText(g, core::utf8(option.title), type::bodyStrong, ThemeColour::textStrong,
                  {e + 16, area.getY() + 10, reserve, 22}, juce::Justification::centredLeft, Overflow::Ellipsis);
        g.setColour(themeColour(ThemeColour::textMuted));
        g.setFont(makeFont(smallType));
        // The first row has no fixed description; the model words it for the current matches.
        g.drawFittedText(core::utf8(option.description != nullptr ? option.description : model.withoutExplanation()),
                         {e + 16, area.getY() + 32, reserve, 32}, juce::Justification::topLeft, 2, 1.0f);
    }
    paintText(g, "If a shared QUB turns out to hold Store samples later, it comes down.", smallType,
              ThemeColour::textMuted, {p.getX() + 24, p.getBottom() - 70, std::max(0, p.getWidth() - 48), 70},
              juce::Justification::centredLeft, Overflow::Ellipsis);
}

void ShareBlocked::drawMatchList(juce::Graphics& g, juce::Rectangle<int> area) const
{
    auto rest = area;
    drawSectionLabel(g, sliceTop(rest, 16), "WHICH SAMPLES", static_cast<int>(ThemeColour::textMuted));
    sliceTop(rest, 14);
    const int x = area.getX(), w = area.getWidth(), listTop = rest.getY(), g0 = rest.getHeight();
    // Until the match result arrives there is nothing to colour, so the legend is left out as
    // well.
    if (!model.storeMatch) {
        paintText(g, "Finding those samples\xE2\x80\xA6", smallType, ThemeColour::textMuted,
                  {x, listTop, w, std::min(g0, 20)}, juce::Justification::centredLeft, Overflow::Ellipsis);
        return;
    }
    // The last dot needs no gap after it, hence the + 3: a width of 414 gives 417 / 12 = 34 dots,
    // which take 405 pixels.
    const int perRow = std::max(1, (w + 3) / dotPitch);
    // v is the height still free for groups; the legend's 28 is taken off beforehand so that
    // groups cannot run into it.
    int v = std::max(0, g0 - 28), top = listTop;
    const auto fine = themeColour(ThemeColour::positive).withMultipliedAlpha(0.85f);
    const auto matched = themeColour(ThemeColour::warning);
    for (const auto& group : model.storeMatch->articulations) {
        // 37 is a header of 22, a gap of 6 and one dot of 9. With less than that left, this group
        // and those after it are not drawn.
        if (v < 37)
            break;
        const int count = static_cast<int>(group.entries.size());
        const int rows = std::max(1, (count + perRow - 1) / perRow);
        // The 40 is the header's 22, the gap of 6 and 12 of space after the dots. 100 entries at
        // 34 per row need 3 rows and a block of 76. An empty group still counts as one row.
        const int block = std::min(v, rows * dotPitch + 40);
        const juce::Rectangle<int> header(x, top, w, std::min(22, block));
        const auto label = group.name.empty() ? "Articulation " + std::to_string(group.number) : group.name;
        paintText(g, core::utf8(label), type::body, ThemeColour::textStrong, header, juce::Justification::centredLeft,
                  Overflow::Ellipsis);
        if (group.matchedCount > 0)
            paintText(g, juce::String(group.matchedCount) + core::utf8(" can\xE2\x80\x99t be shared"), smallType,
                      ThemeColour::warning, header, juce::Justification::centredRight, Overflow::Ellipsis);
        else
            paintText(g, juce::String(count) + " fine", smallType, ThemeColour::textMuted, header,
                      juce::Justification::centredRight, Overflow::Ellipsis);
        {
            juce::Graphics::ScopedSaveState state(g);
            const int dotsTop = top + 22 + 6;
            // A group with more rows than the remaining height is cut off here instead of being
            // painted over the legend.
            g.reduceClipRegion(juce::Rectangle<int>(x, dotsTop, w, std::max(0, top + block - dotsTop)));
            for (int k = 0; k < count; ++k)
                fillDotAt(g, static_cast<float>(x + (k % perRow) * dotPitch),
                          static_cast<float>(dotsTop + (k / perRow) * dotPitch),
                          group.entries[static_cast<std::size_t>(k)].matched ? matched : fine);
        }
        top += block;
        v -= block;
    }
    const int listBottom = listTop + g0;
    const int zoneTop = listBottom - std::min(g0, 28) + 8;
    g.setColour(themeColour(ThemeColour::divider));
    g.fillRect(x, zoneTop, w, 1);
    const int lineY = zoneTop + 8, lineH = g0 < 28 ? std::max(0, g0 - 8 - 8) : 11;
    int lx = x;
    for (const auto& [colour, text] : {std::pair{matched, juce::String::fromUTF8("Can\xE2\x80\x99t be shared")},
                                       std::pair{fine, juce::String("Fine to share")}}) {
        fillDotAt(g, static_cast<float>(lx), lineY + (lineH - dotSize) / 2.0f, colour);
        lx += dotSize + 8;
        const int tw = textWidthCeil(text, smallType) + 2;
        paintText(g, text, smallType, ThemeColour::textMuted, {lx, lineY, tw, lineH});
        lx += tw + 22;
    }
}

} // namespace bt6::ui::community
