/*
 * Draws the outlines of replacement samples over a lane's waveform and keeps what is costly
 * between paints. Peaks are held per sample index until the source changes, and an outline is
 * rebuilt only when its position, level or scale differs from the last paint. Call set first to
 * supply the hits; paint then drops those off the strip, gets the peaks, refreshes the outline and
 * fills the part inside the clip.
 */
#include "ui/edit/detail/ReplacementOverlays.h"

#include "core/Clock.h"
#include "ui/edit/waves/WavePaint.h"

namespace bt6::ui::edit {
namespace {

constexpr double assumedLengthSeconds = 3.0;
constexpr double smoothingSpp = 2.0;

double rateOrDefault(double rate) noexcept
{
    return rate > 0.0 ? rate : OverlayScale().laneRate;
}

} // namespace

ReplacementEnvelope replacementEnvelope(const ReplacementPeaks& peaks, double position, float level,
                                        const OverlayScale& scale)
{
    const auto& grid = scale.grid;
    // Sample frames per lane sample. A sample at 22050 on a lane at 44100 gives 0.5, so 100 lane
    // samples per column are 50 frames, and 5000 frames fill 100 columns.
    const double ratio = rateOrDefault(peaks.sampleRate) / rateOrDefault(scale.laneRate);
    const double framesPerColumn = ratio * grid.spp;
    const double length = peaks.magnitudes.empty() ? static_cast<double>(peaks.samplesPerBlock * std::ssize(peaks.blockPeaks))
                                                   : static_cast<double>(peaks.magnitudes.size());
    // Written as a negation so that a NaN also ends here, before anything is divided by it.
    if (!(framesPerColumn > 0.0 && length > 0.0))
        return {};

    const auto onStrip = [&grid](double column) { return static_cast<int>(std::clamp<double>(column, 0, grid.count)); };
    const int first = onStrip(std::floor(grid.columnAt(position)));
    const int end = onStrip(std::ceil(grid.columnAt(position) + length / framesPerColumn));
    // Blocks wider than a column would give neighbouring columns the same peak, so single frames
    // are read where they exist.
    const bool byFrames = peaks.samplesPerBlock > framesPerColumn && !peaks.magnitudes.empty();

    std::vector<float> heights;
    for (int column = first; column < end; ++column) {
        const double from = (grid.sampleAt(column) - position) * ratio, to = from + framesPerColumn;
        const float peak = to <= 0.0  ? 0.0f
                           : byFrames ? peakUnder(peaks.magnitudes, from, to, 1.0)
                                      : peakUnder(peaks.blockPeaks, from, to, peaks.samplesPerBlock);
        // The peak is cut at full scale after the level is applied, and even silence keeps a
        // height of one pixel.
        heights.push_back(std::max(scale.amplitude * scale.curve.shareOf(std::min(peak * std::abs(level), 1.0f)), 1.0f));
    }
    if (grid.spp >= smoothingSpp)
        heights = smoothPeakHold(heights, smoothingStride(grid.spp), grid.spp);
    return {ColumnEdges::of(heights), first};
}

void ReplacementOverlays::set(std::span<const ReplacementHit> hits, const Source& newSource)
{
    // Sample indices have a meaning only within one source, so peaks and outlines go together when
    // it changes.
    if (std::exchange(source, newSource) != newSource) {
        peaksBySample.clear();
        overlays.clear();
    }
    overlays.resize(hits.size());
    // The sample index is not among the outline's inputs, so a change of it has to discard them
    // here. Otherwise paint would keep the old sample's outline.
    for (std::size_t i = 0; i < hits.size(); ++i)
        if (std::exchange(overlays[i].hit, hits[i]).sampleIndex != hits[i].sampleIndex)
            overlays[i].outlineInputs.reset();
}

OverlayPaintStats ReplacementOverlays::paint(juce::Graphics& g, OverlayScale scale, float stripLeft, float baseY,
                                             const std::optional<logic::DetailLaneLogic::Drag>& drag)
{
    const double startMs = core::monotonicMillis();
    OverlayPaintStats stats{.overlays = overlays.size()};
    scale.laneRate = rateOrDefault(source.sampleRate);
    const auto clip = g.getClipBounds().translated(-static_cast<int>(stripLeft), 0).expanded(2);
    g.setColour(juce::Colours::white.withAlpha(std::uint8_t{140}));

    for (auto& [hit, outline, outlineInputs] : overlays) {
        const bool dragged = drag && hit.followsDrag && drag->preview.hit == hit.hit;
        const double position = static_cast<double>(hit.position + (dragged ? drag->deltaSamples : 0)) + hit.offset;
        // The true length is unknown before the peaks are fetched, so 3 seconds stand in for it,
        // 132300 samples at 44100. Samples off the strip thus cost no fetch.
        if (position + assumedLengthSeconds * scale.laneRate < scale.grid.sampleAt(0) ||
            position > scale.grid.sampleAt(scale.grid.count))
            continue;
        ++stats.inStrip;

        const auto* peaks = peaksOf(hit.sampleIndex, stats);
        if (peaks == nullptr)
            continue;
        if (const std::tuple inputs(position, hit.level, scale); std::exchange(outlineInputs, inputs) != inputs)
            outline = replacementEnvelope(*peaks, position, hit.level, scale);

        // Clip and outline are both brought to the outline's own columns, so just the part that
        // needs painting becomes a path.
        const int first = std::max(clip.getX() - outline.firstColumn, 0);
        const int last = std::min(clip.getRight() - outline.firstColumn, outline.columnCount());
        if (first < last) {
            g.fillPath(bodyOf(outline, first, last, stripLeft + static_cast<float>(outline.firstColumn), baseY));
            ++stats.drawn;
        }
    }
    stats.elapsedMs = core::monotonicMillis() - startMs;
    return stats;
}

const ReplacementPeaks* ReplacementOverlays::peaksOf(int sampleIndex, OverlayPaintStats& stats)
{
    auto& peaks = peaksBySample[sampleIndex];
    // A null result is asked for again on the next call, so an outline appears once its peaks are
    // ready. The map owns the peaks behind the returned pointer.
    if (peaks == nullptr) {
        peaks = peaksFor ? peaksFor(sampleIndex) : nullptr;
        ++(peaks != nullptr ? stats.fetched : stats.unavailable);
    }
    return peaks.get();
}

} // namespace bt6::ui::edit
