/*
 * Lays out, paints and edits a list of tags held by the caller. The layout functions turn the tags
 * into rectangles, which the paint functions and removeTagAt() then match to the tags by index, so
 * the layout has to be made again after the list changes. commitTagText() feeds typed text into
 * the same list and sets the error that paintSuggestions() shows. Nothing is kept here between
 * calls.
 */
#include "ui/community/share/TagEditor.h"

#include "ui/community/DrawingKit.h"
#include "ui/community/logic/ShareFieldRules.h"
#include "ui/community/share/SheetPieces.h"
#include "ui/widgets/theme/Paint.h"

#include <algorithm>

namespace bt6::ui::community {
namespace {

constexpr TypeSpec chipType = type::caps;
constexpr TypeSpec smallType = type::bodySmall;
const char* const suggestionLead = "Suggested from the sound:";

// Measuring and painting both go through this, so a chip is as wide as the capitals drawn in it.
juce::String upper(const std::string& text)
{
    return core::utf8(text).toUpperCase();
}

} // namespace

// Rows are 32 px apart and the box grows with them. With no tags it is 42 px high; each further
// row adds 32.
TagBoxLayout layoutTagBox(int x, int top, int width, const std::vector<std::string>& tags)
{
    TagBoxLayout out;
    const int left = x + 8, right = x + width - 8;
    int cx = left, cy = top + 8;
    for (const auto& tag : tags) {
        // The 32 px are 10 before the text and 22 after it for the remove mark. paintTagBox()
        // relies on the same numbers.
        const int w = textWidthCeil(upper(tag), chipType) + 32;
        // A chip wider than the box stays on the row it starts. Without the second test it would
        // leave an empty row above it.
        if (cx + w > right && cx != left) {
            cx = left;
            cy += 32;
        }
        const juce::Rectangle<int> chip(cx, cy, w, 26);
        out.chips.push_back(chip);
        // A 16 px square, centred in the 26 px height and ending 6 px before the chip's right
        // edge.
        out.removes.emplace_back(chip.getRight() - 22, chip.getY() + 5, 16, 16);
        cx += w + 6;
    }
    // The field wants at least 140 px, or it takes a new row. In a box at x 0 and 300 wide, one
    // chip of 150 puts cx at 8 + 156 = 164; 292 - 164 = 128 is too little, so the field drops to
    // the next row with 284 px and the box is 74 high.
    if (right - cx < 140 && cx != left) {
        cx = left;
        cy += 32;
    }
    out.field = {cx, cy - 2, std::max(right - cx, 0), 30};
    out.box = {x, top, width, (cy - top) + 34};
    return out;
}

void paintTagBox(juce::Graphics& g, const TagBoxLayout& layout, const std::vector<std::string>& tags)
{
    fillAndStrokeThemed(g, layout.box.toFloat(), Theme::cornerRadius, ThemeColour::well, ThemeColour::outline);
    // Guards against a tag list that has changed since the layout was made.
    const auto count = std::min(tags.size(), layout.chips.size());
    for (std::size_t i = 0; i < count; ++i) {
        const auto chip = layout.chips[i];
        drawPill(g, chip.toFloat(), {}, chipType, themeColour(ThemeColour::text), themeColour(ThemeColour::outline),
                 themeColour(ThemeColour::raised));
        paintText(g, upper(tags[i]), chipType, ThemeColour::text,
                  {chip.getX() + 10, chip.getY(), std::max(chip.getWidth() - 32, 0), chip.getHeight()});
        // Shrinks the 16 px hit area to an 8 px cross, so the mark is easier to hit than it looks.
        const auto mark = layout.removes[i].toFloat().reduced(4.0f);
        g.setColour(themeColour(ThemeColour::textMuted));
        g.drawLine({mark.getTopLeft(), mark.getBottomRight()}, 1.5f);
        g.drawLine({mark.getTopRight(), mark.getBottomLeft()}, 1.5f);
    }
}

// The chips stay on one line and are not cut off at the row's right edge. Of the row, just its
// left and top are used.
std::vector<juce::Rectangle<int>> layoutSuggestions(juce::Rectangle<int> row, const std::vector<std::string>& tags)
{
    std::vector<juce::Rectangle<int>> out;
    int x = row.getX() + textWidthCeil(suggestionLead, makeFont(smallType)) + 8;
    for (const auto& tag : tags) {
        const int w = textWidthCeil("+ " + upper(tag), chipType) + 20;
        out.emplace_back(x, row.getY(), w, 24);
        x += w + 6;
    }
    return out;
}

void paintSuggestions(juce::Graphics& g, juce::Rectangle<int> row, const std::vector<juce::Rectangle<int>>& chips,
                      const std::vector<std::string>& tags, const std::string& tagError)
{
    if (!tagError.empty()) {
        paintText(g, core::utf8(tagError), smallType, ThemeColour::warning, row, juce::Justification::centredLeft,
                  Overflow::Ellipsis);
        return;
    }
    if (chips.empty())
        return;
    paintText(g, suggestionLead, smallType, ThemeColour::textMuted, row, juce::Justification::centredLeft,
              Overflow::Ellipsis);
    const auto count = std::min(chips.size(), tags.size());
    for (std::size_t i = 0; i < count; ++i) {
        const auto b = chips[i].toFloat();
        // Half a pixel in on each side, so that the 1 px line falls on whole pixels instead of
        // blurring over two.
        const juce::Rectangle<float> edge(b.getX() + 0.5f, b.getY() + 0.5f, b.getWidth() - 1.0f, b.getHeight() - 1.0f);
        juce::Path outline;
        outline.addRoundedRectangle(edge, std::min((b.getHeight() - 1.0f) / 2.0f, Theme::pillRadius));
        juce::Path dashed;
        const float dashes[] = {3.0f, 3.0f};
        // This yields the outline of the dashes as a shape, which is why it is filled below and
        // not stroked.
        juce::PathStrokeType(1.0f).createDashedStroke(dashed, outline, dashes, 2);
        g.setColour(themeColour(ThemeColour::outlineHover));
        g.fillPath(dashed);
        paintText(g, "+ " + upper(tags[i]), chipType, ThemeColour::text, chips[i], juce::Justification::centred);
    }
}

// Takes the index of the mark as the index of the tag. A mark without a tag behind it still counts
// as hit but removes nothing.
bool removeTagAt(const TagBoxLayout& layout, juce::Point<int> at, std::vector<std::string>& tags, std::string& tagError)
{
    for (std::size_t i = 0; i < layout.removes.size(); ++i)
        if (layout.removes[i].contains(at)) {
            if (i < tags.size())
                tags.erase(tags.begin() + static_cast<std::ptrdiff_t>(i));
            tagError.clear();
            return true;
        }
    return false;
}

bool commitTagText(const std::string& text, std::vector<std::string>& tags, std::string& tagError, TagOwner owner)
{
    bool taken = false;
    std::size_t start = 0;
    while (true) {
        const auto comma = text.find(',', start);
        const auto piece = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        // Cleared for every piece, so a later good tag wipes an earlier refusal.
        tagError.clear();
        // Blank pieces, as in "a,,b" or after a closing comma, are passed over without an error.
        if (!logic::normaliseSpaces(piece).empty()) {
            if (const auto tag = logic::normaliseTag(piece); !tag) {
                tagError = "A tag is up to 24 letters, digits, spaces or hyphens.";
            } else if (std::ranges::find(tags, *tag) != tags.end()) {
                // A tag already in the list counts as taken but is not added twice. This test
                // comes before the limit, so repeating a tag in a full list is no error.
                taken = true;
            } else if (tags.size() < logic::maxTags) {
                tags.push_back(*tag);
                taken = true;
            } else {
                tagError = owner == TagOwner::collection ? "A collection can have at most 8 tags."
                                                         : "A QUB can have at most 8 tags.";
            }
        }
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    // With room for one more, "a,b" adds a and refuses b: the result is true and the error stays.
    // With a full list, a new tag alone gives false, so the text can stay in the field.
    return taken || tagError.empty();
}

} // namespace bt6::ui::community
