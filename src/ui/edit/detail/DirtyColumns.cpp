/*
 * Reduces a change of the lane to one range of pixel columns, so two distant changes also repaint
 * what lies between them. `include` widens the range, and the functions that know the width cut it
 * to the lane at the end; `columnsOfDifference` does not.
 */
#include "ui/edit/detail/DirtyColumns.h"

namespace bt6::ui::edit {
namespace {

constexpr int lineMargin = 2;

void include(juce::Range<int>& range, double first, double last)
{
    // Limited first, since converting a double that does not fit an int is undefined. The end is
    // exclusive: 3.2 to 5.1 gives columns 3 to 6.
    const auto toColumn = [](double x) { return static_cast<int>(std::clamp(x, -1e9, 1e9)); };
    const juce::Range added(toColumn(std::floor(first)), toColumn(std::ceil(last)) + 1);
    if (!added.isEmpty())
        range = range.isEmpty() ? added : range.getUnionWith(added);
}

} // namespace

juce::Range<int> columnsBetween(const PlayColumns& before, const PlayColumns& after, int width)
{
    // With the playhead unmoved, an extent that newly appears gives nothing;
    // `LanePlayback::setPlaying` repaints the whole lane.
    if (before.playhead == after.playhead && (before.extent == after.extent || !before.extent))
        return {};

    const bool extentMoved = before.extent != after.extent;
    juce::Range<int> range;
    for (const auto column : {before.playhead, after.playhead, extentMoved ? before.extent : Column(),
                              extentMoved ? after.extent : Column()})
        if (column)
            include(range, *column - lineMargin, *column + lineMargin);
    return range.getIntersectionWith({0, width});
}

juce::Range<int> dirtyColumns(std::optional<juce::Range<double>> changed, int reach, Column extentBefore,
                              Column extentAfter, int width)
{
    // No extent means drawn to the full width.
    const auto [narrower, wider] = std::minmax({std::clamp(extentBefore.value_or(width), 0, width),
                                                std::clamp(extentAfter.value_or(width), 0, width)});
    juce::Range<int> range;
    if (changed)
        include(range, changed->getStart() - reach - lineMargin,
                std::min<double>(wider, changed->getEnd() + reach) + lineMargin);
    if (narrower != wider)
        include(range, narrower - lineMargin, wider + lineMargin);
    return range.getIntersectionWith({0, width});
}

juce::Range<int> columnsOfDifference(std::span<const logic::MarkerView> before, std::span<const logic::MarkerView> after,
                                     double margin)
{
    juce::Range<int> range;
    while (!before.empty() || !after.empty()) {
        // Both lists are walked in step. A marker that moved from 50 to 60 differs in both, so its
        // old and new places are included.
        if (!before.empty() && !after.empty() && before.front() == after.front()) {
            before = before.subspan(1);
            after = after.subspan(1);
            continue;
        }
        auto& leftmost = after.empty() || (!before.empty() && before.front().x <= after.front().x) ? before : after;
        include(range, leftmost.front().x - margin, leftmost.front().x + margin);
        leftmost = leftmost.subspan(1);
    }
    return range;
}

} // namespace bt6::ui::edit
