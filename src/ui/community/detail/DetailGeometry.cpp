/*
 * Computes the page's boxes from its size and, for pills sized by their text, from the measured
 * label. The constructor splits the width into left card and sidebar once, and the box methods
 * build on those values. Painter and click handling must pass the same size, handle and like count
 * to get the same boxes.
 */
#include "ui/community/detail/DetailGeometry.h"

#include "core/Utf8.h"
#include "ui/community/logic/CommunityTexts.h"
#include "ui/widgets/theme/TypeSpec.h"

#include <cmath>

namespace bt6::ui::community {
namespace {

constexpr TypeSpec capsType = type::caps;
constexpr TypeSpec labelType = type::label;
constexpr TypeSpec playType = type::buttonSmall;
constexpr int moreFromMost = 260;

} // namespace

DetailGeometry::DetailGeometry(int pageWidth, int pageHeight) : width(pageWidth), height(pageHeight)
{
    // For a page 1000 wide: cw 988, sw 372, sx 622, lc 604 and iw 560. The left card then spans 6
    // to 610, 12 px short of the sidebar.
    cw = std::max(0, width - 12);
    ch = std::max(0, height - 50);
    sw = std::min(cw, sidebarWidth);
    sx = 6 + cw - sw;
    lc = std::max(0, cw - (sidebarWidth + 12));
    iw = std::max(0, lc - 44);
}

juce::Rectangle<int> DetailGeometry::velocityBar() const
{
    juce::Rectangle<int> bar(columnX, auditionY, iw, auditionHeight);
    // Cuts off the play button, the caption and the group number in turn. Each cut is limited to
    // what is left, so a narrow page ends with an empty bar.
    bar.removeFromLeft(std::min(54, bar.getWidth()));
    bar.removeFromLeft(std::min(textWidthCeil("AUDITION AT VELOCITY", labelType) + 14, bar.getWidth()));
    bar.removeFromRight(std::min(56, bar.getWidth()));
    return bar;
}

juce::Rectangle<int> DetailGeometry::articulationRow(int index) const
{
    return {columnX, firstRowY + rowPitch * index, iw, rowHeight};
}

juce::Rectangle<int> DetailGeometry::playPill(int index) const
{
    return {40, firstRowY + rowPitch * index + 9, playPillWidth(), 28};
}

juce::Rectangle<int> DetailGeometry::previewChip(int index, int chip) const
{
    return {40 + playPillWidth() + 194 + 82 * chip, firstRowY + rowPitch * index + 12, 76, 22};
}

juce::Rectangle<int> DetailGeometry::moreFrom(const std::string& handle) const
{
    const auto label = core::utf8("MORE FROM " + logic::upperAscii(handle));
    const int w = std::min(textWidthCeil(label, capsType) + 28, moreFromMost);
    return {iw + columnX - w, 64, w, 34};
}

juce::Rectangle<int> DetailGeometry::like(const std::string& handle, std::uint64_t likes) const
{
    const int c = textWidthCeil(core::utf8(logic::formatCount(likes)), capsType);
    // Placed from the right: 8 px before the MORE FROM pill, so a longer handle or count moves its
    // left edge further left.
    return {moreFrom(handle).getX() - (c + 46) - 8, 64, c + 46, 34};
}

int playPillWidth()
{
    return textWidthCeil("PLAY", playType) + 36;
}

int velocityAt(juce::Rectangle<int> bar, int x, std::uint32_t groups)
{
    const double share = static_cast<double>(x - bar.getX()) / std::max(bar.getWidth(), 1);
    // On a bar 200 px wide with 8 groups, a click 60 px in gives 0.3 * 8 = 2.4, floored to 2, plus
    // 1 = group 3. The clamp catches clicks at the edges and needs at least one group.
    const auto v = static_cast<long long>(std::floor(share * groups)) + 1;
    return static_cast<int>(std::clamp<long long>(v, 1, groups));
}

} // namespace bt6::ui::community
