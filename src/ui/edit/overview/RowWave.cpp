/*
 * Stores one row's peaks and paints them as a closed shape with a glow. setPeaks compares the new
 * peaks with the old ones and reports the span that changed, so that a caller can redraw just that
 * part. draw can paint a few columns or all of them with the same result, because it works out
 * extra columns on both sides before it smooths the heights.
 */
#include "ui/edit/overview/RowWave.h"

#include "ui/edit/waves/WavePaint.h"
#include "ui/widgets/theme/Theme.h"

namespace bt6::ui::edit {
namespace {

/// Silence that is known shows as a hairline.
constexpr float leastHeight = 0.5f;

/// The closed, stepped shape of the columns `first` to `last`, above and below the centre line.
juce::Path mirroredShape(const ColumnEdges& edges, int first, int last, float left, float centreY)
{
    auto path = outlineOf(edges, first, last, left, centreY);
    std::vector<juce::Point<float>> below;
    for (juce::Path::Iterator step(path); step.next();)
        below.emplace_back(step.x1, 2.0f * centreY - step.y1);
    // The lower edge runs back from right to left, so the outline closes without crossing itself.
    // With the centre at 50, a point at 42 is mirrored to 58.
    std::for_each(below.rbegin(), below.rend(), [&](auto point) { path.lineTo(point); });
    path.closeSubPath();
    return path;
}

} // namespace

std::optional<juce::Range<std::int64_t>> RowWave::setPeaks(const PeakData& data)
{
    // Data without a block size falls back to the default, which keeps coverage meaningful.
    const int newPointSamples = data.blockSize > 0 ? data.blockSize : defaultPeakBlockSamples;
    const auto oldCoverage = coverage();
    std::size_t kept = 0;
    if (std::exchange(pointSamples, newPointSamples) == newPointSamples) {
        // Counts the leading peaks that stay the same. It stays 0 when the block size changed, as
        // every peak then covers other samples.
        kept = std::ranges::mismatch(peaks, data.blocks, {}, {}, &map::FeatureColumn::level).in1 - peaks.begin();
        if (kept == peaks.size() && kept == data.blocks.size())
            return std::nullopt;
    }

    peaks.resize(data.blocks.size());
    std::ranges::transform(data.blocks.subspan(kept), peaks.begin() + static_cast<std::ptrdiff_t>(kept),
                           &map::FeatureColumn::level);
    // Reaches to the longer of the two coverages, so a vanished tail is redrawn too. Going from
    // 100 to 60 blocks of 512 with equal beginnings gives 30720 to 51200.
    return juce::Range(static_cast<std::int64_t>(kept) * pointSamples, std::max(oldCoverage, coverage()));
}

void RowWave::draw(juce::Graphics& g, const Placement& placement, juce::Colour accent, float opacity,
                   juce::Range<int> columns) const
{
    const double spp = placement.samplesPerColumn();
    const auto stride = smoothingStride(spp);
    const juce::Range all(0, placement.columnCount);
    if (peaks.empty() || placement.samples.isEmpty() || all.isEmpty())
        return;

    // A column's height depends on the peaks before it, so more columns are worked out than are drawn.
    const auto drawn = columns.expanded(peakDecimationFor(spp)).getIntersectionWith(all);
    // With a stride of 960 and 240 samples per column this is 12 + 2 = 14 columns. The cap keeps
    // the cast to int in range.
    const auto reach =
        std::min<double>(std::ceil(3.0 * static_cast<double>(stride) / spp) + 2.0, placement.columnCount);
    const auto worked = drawn.expanded(static_cast<int>(reach)).getIntersectionWith(all);
    const auto sampleAt = [&](int column) { return placement.samples.getStart() + column * spp; };
    const auto reduced = overviewColumns(peaks, {}, pointSamples, sampleAt(worked.getStart()),
                                         sampleAt(worked.getEnd()), worked.getLength());

    std::vector<float> heights;
    for (const auto& column : reduced)
        heights.push_back(
            column.hasData ? std::max(DisplayCurve{}.shareOf(column.peak) * placement.amplitude, leastHeight) : 0.0f);
    const auto edges = ColumnEdges::of(smoothPeakHold(heights, stride, spp));

    // Peaks have no gaps, so the columns that hold data are one run.
    int first = drawn.getStart() - worked.getStart(), last = drawn.getEnd() - worked.getStart();
    while (first < last && !reduced[first].hasData)
        ++first;
    while (first < last && !reduced[last - 1].hasData)
        --last;
    if (first >= last)
        return;

    auto shape =
        mirroredShape(edges, first, last, placement.left + static_cast<float>(worked.getStart()), placement.centreY);
    strokeHalo(g, shape, accent.withAlpha(opacity), false);
    g.setColour(accent.interpolatedWith(themeColour(ThemeColour::plot), 0.15f).withAlpha(opacity));
    g.fillPath(shape);
    // Only the outline on top is shifted by half a pixel; the halo and the fill beneath are
    // already painted.
    shape.applyTransform(juce::AffineTransform::translation(0.5f, 0.0f));
    strokeWithHalo(g, shape, accent.withAlpha(opacity));
}

} // namespace bt6::ui::edit
