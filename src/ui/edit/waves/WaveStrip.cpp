/*
 * Keeps a waveform's picture in a strip wider than the view, so that scrolling within its margins
 * only shifts a finished image. prepareStrip() keeps the picture, patches its changed columns or
 * renders it anew, and draw() then places the mirror at the offset that prepareStrip() returned.
 * Full and partial renders both paint the canvas through renderInto() and hand it to the mirror.
 * `look`, `columns` and `renderedGeneration` record what the picture shows, so they have to change
 * along with it.
 */
#include "ui/edit/waves/WaveStrip.h"

#include "ui/edit/waves/WavePaint.h"
#include "ui/widgets/theme/Paint.h"

namespace bt6::ui::edit {
namespace {

/// A patch is drawn a little wider than it is copied, so that its seams do not show.
constexpr int patchPaddingPixels = 8;
// Added on both sides of a patch: at a scale of 2 its envelope starts ceil(8 / 2) + 4 = 8 columns
// early.
constexpr int patchPaddingColumns = 4;

constexpr double sampleDotSpp = 0.5;

int pixelsFor(int logical, float scale) noexcept
{
    return static_cast<int>(std::ceil(static_cast<float>(logical) * scale));
}

/// On a multiple of `spp`, so that the columns hold the same samples wherever the strip begins.
std::int64_t originFor(double viewStart, int margin, double spp) noexcept
{
    double origin = std::floor(viewStart - margin * spp);
    // A view that starts at or after zero spends no margin on what lies before zero. With spp 4
    // and a margin of 100, a start of 1001 gives 601 and then 600; a start of 50 gives 0.
    if (viewStart >= 0.0)
        origin = std::max(origin, 0.0);
    return static_cast<std::int64_t>(std::floor(origin / spp) * spp);
}

} // namespace

float WaveStrip::prepareStrip(juce::Graphics& g, const StripView& view, double viewStart)
{
    const Look wanted{view, g.getInternalContext().getPhysicalPixelScaleFactor(), Theme::instance().isColourSafe()};
    const int margin = std::max(1, (view.width + 1) / 2);
    const double offset = columns.columnAt(viewStart);

    // The view fits while its offset is between 0 and two margins: a width of 800 has a margin of
    // 400 and 1600 columns, and at offset 800 the view ends with the strip. The default look has a
    // scale of 0, so the first call renders in full.
    if (wanted != look || offset < 0.0 || offset > 2 * margin) {
        const ColumnGrid grid{originFor(viewStart, margin, view.spp), view.spp, view.width + 2 * margin};
        look = wanted;
        columns = grid;
        renderFull();
    } else if (renderedGeneration != wave.generation()) {
        catchUp();
    }
    renderedGeneration = wave.generation();
    return static_cast<float>(columns.columnAt(viewStart));
}

void WaveStrip::draw(juce::Graphics& g, float offset)
{
    mirror.drawMirror(g, {-offset, 0.0f, static_cast<float>(columns.count), static_cast<float>(look.view.height)});
}

void WaveStrip::catchUp()
{
    const auto block = wave.firstBlockChangedSince(renderedGeneration);
    const bool patchable = block && columns.spp >= LaneWave::sampleZoomSpp;
    const int firstColumn = patchable ? firstAffectedColumn(*block, wave.blockSize(), columns.start, columns.spp) : 0;
    // Column 0 also stands for a change that cannot be patched. One beyond the strip needs no
    // drawing, since scrolling there brings a new grid and a full render.
    if (firstColumn <= 0)
        renderFull();
    else if (firstColumn <= columns.count)
        renderPartial(firstColumn);
}

void WaveStrip::renderFull()
{
    ++fullRenders;
    const juce::Rectangle pixels(std::max(1, pixelsFor(columns.count, look.scale)),
                                 std::max(1, pixelsFor(look.view.height, look.scale)));
    if (canvas.getBounds() != pixels)
        canvas =
            juce::Image(juce::Image::ARGB, pixels.getWidth(), pixels.getHeight(), false, juce::SoftwareImageType());
    renderInto(canvas, pixels, 0, columns.count);
    mirror.rebuild(canvas);
}

void WaveStrip::renderPartial(int firstColumn)
{
    ++partialRenders;
    const double dataEnd = std::ceil(columns.columnAt(static_cast<double>(wave.coverage())));
    const auto lastColumn = static_cast<int>(
        std::clamp<double>(dataEnd + peakDecimationFor(columns.spp) + 2, firstColumn, columns.count + 1));
    // The left edge rounds down and the right edge up, to whole pixels. The intersection cuts off
    // the extra column that lastColumn may include.
    const auto patch = canvas.getBounds()
                           .withLeft(static_cast<int>(static_cast<float>(firstColumn) * look.scale))
                           .withRight(pixelsFor(lastColumn, look.scale))
                           .getIntersection(canvas.getBounds());
    if (patch.isEmpty())
        return;

    const int paddingColumns = pixelsFor(patchPaddingPixels, 1.0f / look.scale) + patchPaddingColumns;
    renderInto(canvas, patch.withLeft(std::max(0, patch.getX() - patchPaddingPixels)), firstColumn - paddingColumns,
               lastColumn + patchPaddingColumns);
    // Only the patch itself goes to the mirror; the padding to its left is drawn so that strokes
    // cross the seam unbroken.
    mirror.update(canvas, patch);
}

void WaveStrip::renderInto(juce::Image& image, juce::Rectangle<int> pixels, int firstColumn, int lastColumn)
{
    image.clear(pixels);
    juce::Graphics g(image);
    // Set before the transform, so the clip is in physical pixels. It also confines a curve, which
    // is drawn whole even for a patch.
    g.reduceClipRegion(pixels);
    g.addTransform(juce::AffineTransform::scale(look.scale));
    if (wave.modeFor(columns.spp) == LaneWave::Mode::Curve)
        drawCurve(g);
    else
        drawEnvelope(g, std::max(firstColumn, 0), std::min(lastColumn, columns.count));
}

void WaveStrip::drawEnvelope(juce::Graphics& g, int firstColumn, int lastColumn)
{
    const auto envelope = wave.columnEnvelope(columns, look.view.amplitude());
    const auto colour = waveColour(look.view.colourLane);
    const auto base = static_cast<float>(look.view.height);

    g.setColour(waveFillColour(colour));
    g.fillPath(bodyOf(envelope, firstColumn, lastColumn, 0.0f, base));
    // The outline runs to the end of the data rather than to lastColumn, and the clip cuts it off.
    if (const int first = std::max(envelope.firstData, firstColumn); first < envelope.endData)
        strokeWithHalo(g, outlineOf(envelope, first, envelope.endData, 0.0f, base), colour);
}

void WaveStrip::drawCurve(juce::Graphics& g)
{
    const auto heights = wave.columnHeights(columns, look.view.amplitude());
    const auto colour = waveColour(look.view.colourLane);
    const auto base = static_cast<float>(look.view.height), right = static_cast<float>(columns.count);

    juce::Path curve;
    // Needs at least one height. Points sit at column centres, so the first and last heights are
    // extended flat to the strip's edges.
    curve.startNewSubPath(0.0f, base - heights.front());
    for (std::size_t column = 0; column < heights.size(); ++column)
        curve.lineTo(static_cast<float>(column) + 0.5f, base - heights[column]);
    curve.lineTo(right, base - heights.back());

    auto body = curve;
    body.lineTo(right, base);
    body.lineTo(0.0f, base);
    body.closeSubPath();
    g.setColour(waveFillColour(colour));
    g.fillPath(body);
    strokeWithHalo(g, curve, colour);

    if (columns.spp <= sampleDotSpp) {
        g.setColour(colour.interpolatedWith(themeColour(ThemeColour::textStrong), 0.35f));
        drawSampleDots(g);
    }
}

void WaveStrip::drawSampleDots(juce::Graphics& g) const
{
    const auto last = static_cast<std::int64_t>(std::ceil(columns.sampleAt(columns.count)));
    for (auto position = columns.start; position <= last; ++position)
        if (const auto value = wave.sampleWindow().sampleAt(position)) {
            const auto x = static_cast<float>(columns.columnAt(static_cast<double>(position)));
            const float height = look.view.amplitude() * wave.curve.shareOf(std::abs(*value));
            g.fillEllipse(squareAround({x, static_cast<float>(look.view.height) - height}, 3.0f));
        }
}

} // namespace bt6::ui::edit
