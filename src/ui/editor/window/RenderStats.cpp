/*
 * Adds up paint and tick times, and once at least five seconds have passed swaps in a fresh period
 * and logs the old one. A paint is counted when paintEnded finds the start that paintBegan left,
 * and a tick when timeTick's guard ends.
 */
#include "ui/editor/window/RenderStats.h"

#include "core/log/Log.h"
#include "processor/transport/HostTransport.h"

namespace bt6::ui::editor {
namespace {

constexpr std::uint16_t traceRenderReport = 2078;
constexpr double periodMs = 5000.0;

} // namespace

void RenderStats::paintEnded(juce::Graphics& g)
{
    // An end without a beginning counts nothing, and the exchange below uses up the start.
    if (!paintStartMs)
        return;

    const double elapsedMs = clock.nowMillis() - *std::exchange(paintStartMs, {});
    ++period.paints;
    period.paintMs += elapsedMs;
    period.longestPaintMs = std::max(period.longestPaintMs, elapsedMs);
    load.addPaint(elapsedMs);
    period.paintedPixels += static_cast<double>(g.getClipBounds().getWidth()) * g.getClipBounds().getHeight();
    pixelScale = g.getInternalContext().getPhysicalPixelScaleFactor();
}

void RenderStats::reportRenderStats()
{
    if (clock.nowMillis() - period.startMs < periodMs)
        return;

    const auto past = std::exchange(period, newPeriod());
    // The left side yields the old flag, the right side reads the new one: the first idle period
    // after painting is still logged, later ones are not.
    if (!std::exchange(hadPaints, past.paints > 0) && !hadPaints)
        return;

    const auto& overlays = shell.overlayHost;
    // 0 stands for no overlay, 1 for a card, 2 for a panel without a card.
    const int overlay = overlays.card() != nullptr ? 1 : 2 * (overlays.panel() != nullptr);
    log::trace(traceRenderReport, {period.startMs - past.startMs, static_cast<int>(shell.workspace.currentView()),
                                   overlay, static_cast<int>(shell.inputMode()), processor.transport().isPlaying(),
                                   past.paints, past.paintMs, past.longestPaintMs, past.paintedPixels / 1000.0,
                                   pixelScale, past.tickMs, period.startAnimationSeconds - past.startAnimationSeconds});
}

} // namespace bt6::ui::editor
