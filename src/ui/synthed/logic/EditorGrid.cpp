/*
 * Computes the rectangles of the synth editor from sizes alone; the one thing it keeps is a
 * constant table of card specs. editorLayout chooses by width between sharing the panel among one
 * row of cards and scaling the design rectangles. Both ways take the header from headerRects and
 * the chevrons from chevronsFor. cardRegions and secondRowSlot then divide a single card in that
 * card's own coordinates.
 */
#include "ui/synthed/logic/EditorGrid.h"

#include <cmath>
#include <numeric>

namespace bt6::ui::synthed::logic {
namespace {

using Rect = juce::Rectangle<int>;

constexpr int margin = 18, gap = 12, rightEdge = designWidth - margin;
constexpr int defaultEntryWidth = 60;

// Each chevron fills the 12 pixel gap to the right of one of the first four cards: TONE ends at
// 218 in the design and PITCH starts at 230.
std::array<Rect, 4> chevronsFor(const std::array<Rect, cardCount>& cards)
{
    std::array<Rect, 4> chevrons;
    for (std::size_t i = 0; i < chevrons.size(); ++i)
        chevrons[i] = Rect(cards[i].getRight(), cards[i].getY() + 5, 12, 22);
    return chevrons;
}

int roundScaled(int value, double scale)
{
    return static_cast<int>(std::lround(value * scale));
}

// Position and size are rounded separately, so a right or bottom edge can land a pixel away from
// the scaled edge.
Rect scaled(Rect r, double sx, double sy)
{
    return {roundScaled(r.getX(), sx), roundScaled(r.getY(), sy), roundScaled(r.getWidth(), sx),
            roundScaled(r.getHeight(), sy)};
}

} // namespace

// The order of the rows is the card index, so blendCard and morphCard must change with it. Titles
// hold UTF-8 bytes and need decoding as such before they are drawn.
const std::array<SynthCardSpec, cardCount>& synthCardSpecs()
{
    static const std::array<SynthCardSpec, cardCount> specs{{
        {"TONE", "", {18, 206, 200, 290}},
        {"PITCH", "", {230, 206, 280, 290}},
        {"NOISE", "", {522, 206, 300, 290}},
        {"FILTER \xC2\xB7 DRIVE", "24 dB/OCT", {834, 206, 360, 290}},
        {"ENVELOPE \xC2\xB7 CLICK", "", {1206, 206, 256, 290}},
        {"DYNAMICS", "", {18, 508, 400, 322}},
        {"BLEND", "", {430, 508, 740, 322}},
        {"MORPH", "", {1182, 508, 280, 322}},
    }};
    return specs;
}

// The rows are measured up from the bottom edge and the view gets what remains below y = 32. At a
// height of 290 an ordinary card has its first row at 160, its second at 228 and a view 120 high.
// Regions that a card lacks stay empty, and a card too short for a view gets one of height 0.
CardRegions cardRegions(int card, int w, int h)
{
    CardRegions regions;
    regions.title = {8, 5, w - 16, 22};
    int viewEnd = h - 138;
    if (card == blendCard) {
        regions.footer = {8, h - 24, w - 16, 16};
        regions.firstRow = {8, h - 92, w - 16, 62};
        viewEnd = h - 100;
    } else if (card == morphCard) {
        viewEnd = h - 8;
    } else {
        regions.secondRow = {8, h - 62, w - 16, 54};
        regions.firstRow = {8, h - 130, w - 16, 62};
    }
    regions.view = {8, 32, w - 16, std::max(0, viewEnd - 32)};
    return regions;
}

// Every entry starts with an equal share, and the first one that wants more borrows what the
// others can spare. For a row of 240 and widths 0, 100, 0 the share is 80 and the wishes are 60,
// 108 and 60, so each neighbour gives 14 and the slots become 66, 108 and 66.
Rect secondRowSlot(Rect row, const std::vector<int>& widths, int index)
{
    const int n = std::min(static_cast<int>(widths.size()), 3);
    // Also catches an empty list, before n is used as a divisor.
    if (index < 0 || index >= n)
        return {};
    const int share = row.getWidth() / n;
    const auto wanted = [&](int i) {
        const int width = widths[static_cast<std::size_t>(i)];
        return width <= 0 ? defaultEntryWidth : width + 8;
    };
    std::array<int, 3> slots{share, share, share};

    int k = -1;
    for (int i = 0; i < n && k < 0; ++i)
        if (wanted(i) > share)
            k = i;
    if (k >= 0) {
        int spare = 0;
        for (int j = 0; j < n; ++j)
            if (j != k)
                spare += std::max(0, share - wanted(j));
        const int extra = std::min(spare, wanted(k) - share);
        int given = 0;
        // Without spare room the division below would be by zero, and the slots simply stay equal.
        if (spare > 0)
            for (int j = 0; j < n; ++j)
                if (j != k) {
                    const int part = extra * std::max(0, share - wanted(j)) / spare;
                    slots[static_cast<std::size_t>(j)] -= part;
                    given += part;
                }
        // Hands out the pixels that the truncating division lost. With a middle width of 99 the
        // neighbours give 13 each of the 27 needed, and the last one then gives 1 more, never
        // going below its own wish.
        for (int j = n - 1; j >= 0 && given < extra; --j) {
            if (j == k)
                continue;
            const int room = std::max(0, slots[static_cast<std::size_t>(j)] - wanted(j));
            const int part = std::min(room, extra - given);
            slots[static_cast<std::size_t>(j)] -= part;
            given += part;
        }
        slots[static_cast<std::size_t>(k)] = share + given;
    }

    int x = row.getX();
    for (int i = 0; i < index; ++i)
        x += slots[static_cast<std::size_t>(i)];
    return {x, row.getY(), slots[static_cast<std::size_t>(index)], row.getHeight()};
}

HeaderRects headerRects(int a)
{
    // The first seven cells stand at fixed positions and the last three follow the right end.
    // Callers pass the panel width less 36, which puts the close button's right edge 18 pixels
    // from the panel's.
    return {Rect(18, 26, 9, 9),      Rect(36, 14, 220, 34),   Rect(268, 18, 230, 26),  Rect(504, 14, 34, 34),
            Rect(544, 14, 34, 34),   Rect(586, 17, 72, 28),   Rect(670, 18, 110, 26),  Rect(a - 140, 14, 64, 34),
            Rect(a - 68, 19, 44, 24), Rect(a - 16, 14, 34, 34)};
}

EditorLayout adaptiveEditorLayout(int W, int H, bool morphShown)
{
    EditorLayout layout;
    layout.header = headerRects(W - 36);
    // Splits the width in the design's ratio of 1000 to 432, after 48 pixels for two margins and
    // the gap. A panel of 1900 gives the spectrum 558 and the scope 1294.
    const int d = (W - 48) * 432 / 1432;
    layout.scope = {18, 54, W - 48 - d, H - 330};
    layout.spectrum = {W - 18 - d, 54, d, H - 330};

    const auto& specs = synthCardSpecs();
    const int visible = morphShown ? cardCount : cardCount - 1;
    std::array<int, cardCount> weights{};
    for (int i = 0; i < visible; ++i)
        weights[static_cast<std::size_t>(i)] = specs[static_cast<std::size_t>(i)].design.getWidth();
    // BLEND takes over MORPH's place: 1032 is its own 740 plus the gap of 12 and MORPH's 280.
    // MORPH's rectangle stays empty.
    if (!morphShown)
        weights[blendCard] = rightEdge - 430;
    const int weightSum = std::accumulate(weights.begin(), weights.end(), 0);
    const int available = W - 36 - gap * (visible - 1);

    int x = margin;
    for (int i = 0; i < visible; ++i) {
        const bool last = i == visible - 1;
        // The last card takes the rest, so pixels lost to truncation end up there and the row
        // stops exactly at the right margin.
        const int width = last ? W - margin - x : weights[static_cast<std::size_t>(i)] * available / weightSum;
        layout.cards[static_cast<std::size_t>(i)] = {x, H - 264, width, 250};
        x += width + gap;
    }
    layout.chevrons = chevronsFor(layout.cards);
    return layout;
}

EditorLayout designEditorLayout(int width, int height, bool morphShown)
{
    const double sx = width / static_cast<double>(designWidth), sy = height / static_cast<double>(designHeight);
    EditorLayout layout;
    const auto header = headerRects(designWidth - 36);
    for (std::size_t i = 0; i < header.size(); ++i)
        layout.header[i] = scaled(header[i], sx, sy);
    layout.scope = scaled({18, 54, 1000, 140}, sx, sy);
    layout.spectrum = scaled({1030, 54, 432, 140}, sx, sy);
    for (int i = 0; i < cardCount; ++i) {
        auto design = synthCardSpecs()[static_cast<std::size_t>(i)].design;
        // The widening happens in design units, before scaling, so BLEND ends where MORPH would
        // have.
        if (i == blendCard && !morphShown)
            design.setWidth(rightEdge - design.getX());
        layout.cards[static_cast<std::size_t>(i)] = i == morphCard && !morphShown ? Rect() : scaled(design, sx, sy);
    }
    // Built from the unscaled specs, so the chevrons' own size shrinks or grows with the panel
    // too.
    const auto designChevrons = chevronsFor([] {
        std::array<Rect, cardCount> cards;
        for (int i = 0; i < cardCount; ++i)
            cards[static_cast<std::size_t>(i)] = synthCardSpecs()[static_cast<std::size_t>(i)].design;
        return cards;
    }());
    for (std::size_t i = 0; i < designChevrons.size(); ++i)
        layout.chevrons[i] = scaled(designChevrons[i], sx, sy);
    return layout;
}

EditorLayout editorLayout(int width, int height, bool morphShown)
{
    return width >= adaptiveFromWidth ? adaptiveEditorLayout(width, height, morphShown)
                                      : designEditorLayout(width, height, morphShown);
}

} // namespace bt6::ui::synthed::logic
