/*
 * Keeps a ready-drawn picture for each row and decides, at every update, whether it can simply be
 * shifted, needs a patch or has to be drawn anew. peaksChangedFrom only notes where a row went
 * stale; update settles that for all rows, and drawRow then shows the result, so it must follow
 * update with the same view. Whole pictures and patches both go through drawWave, which places
 * columns by the row's start sample, so the two line up. One scratch image serves the patches of
 * all rows.
 */
#include "ui/edit/overview/RowCache.h"

#include "ui/edit/waves/WavePaint.h"
#include "ui/widgets/theme/Theme.h"

namespace bt6::ui::edit {
namespace {

// How many margins a new picture begins before the window.
constexpr double leadWhenStill = 1.0, leadGoingForward = 0.1, leadGoingBack = 1.9;

/// Once the window has moved this many margins into a picture, it is due to be renewed.
constexpr double renewalMargins = 1.5;

// A patch is drawn from this many columns left of the part that is copied, so the cut end of its
// outline stays out of the picture.
constexpr int patchOverlapPixels = 8;

int plotWidthOf(const RowCache::View& view)
{
    return view.geometry.plotArea().getLength();
}

/// A row's picture in the strip's coordinates, but for its x. The glow reaches into the neighbouring rows.
juce::Rectangle<int> pictureBounds(const RowCache::View& view, int row)
{
    const auto bounds = view.geometry.row(row);
    return {0, static_cast<int>(bounds.getY()) - 4, plotWidthOf(view) + 2 * view.marginPixels(),
            static_cast<int>(std::ceil(bounds.getHeight())) + 9};
}

/// On a whole column, so that a renewed picture shows the same columns as the one before it.
std::int64_t pictureStart(const RowCache::View& view, double leadMargins)
{
    const auto windowStart = view.window.getStart();
    // With a plot 100 pixels wide at 100 samples each, a margin is 5000 samples. A window starting
    // at 12345 then gives 7345 for a lead of 1.0 and 11845 for 0.1.
    auto start = windowStart - std::llround(view.marginSamples() * leadMargins);
    // No margin is spent on time before zero unless the window itself starts there.
    if (windowStart >= 0)
        start = std::max(start, 0LL);
    const double spp = view.samplesPerPixel();
    // Rounds down to a multiple of the column width: 7345 becomes 7300 at 100 samples per pixel.
    return static_cast<std::int64_t>(std::floor(std::floor(static_cast<double>(start) / spp) * spp));
}

} // namespace

double RowCache::View::samplesPerPixel() const noexcept
{
    return static_cast<double>(window.getLength()) / std::max(plotWidthOf(*this), 1);
}

int RowCache::View::marginPixels() const noexcept
{
    // Half the plot, rounded up, so a picture is about twice as wide as the plot.
    return std::max((plotWidthOf(*this) + 1) / 2, 1);
}

double RowCache::View::marginSamples() const noexcept
{
    return marginPixels() * samplesPerPixel();
}

void RowCache::peaksChangedFrom(int row, std::int64_t sample)
{
    auto& pending = images[row].pendingFrom;
    // Changes that arrive between two updates merge into the earliest: 9000 followed by 4000
    // leaves 4000.
    pending = std::min(pending.value_or(sample), sample);
}

void RowCache::setMirrorStats(MirrorStats* stats)
{
    for (auto& row : images)
        row.mirror.stats = stats;
}

bool RowCache::looksRight(int row, const View& view) const
{
    const auto& made = images[row].madeFor;
    // What counts is whether this row gained or lost the current lane. Going from lane 1 to lane 3
    // redraws those two rows only.
    return juce::exactlyEqual(made.pixelScale, view.pixelScale) && made.colourSafe == view.colourSafe &&
           (made.currentLane == row) == (view.currentLane == row);
}

void RowCache::update(const View& view)
{
    const bool movedForward = std::exchange(lastWindowStart, view.window.getStart()) < view.window.getStart();
    const int rendersBefore = renders;
    std::optional<int> dueRow;
    double dueMargins = renewalMargins;

    for (int row = 0; row < core::laneCount; ++row) {
        auto& picture = images[row];
        const bool fits = picture.image.isValid() && picture.madeFor.geometry == view.geometry &&
                          picture.madeFor.window.getLength() == view.window.getLength();
        // At 0 the left edges of picture and window meet, at 2 the right edges do. Outside that
        // range part of the window would have no picture.
        const double margins = static_cast<double>(view.window.getStart() - picture.start) / view.marginSamples();

        // A patch comes last because render draws the newest peaks anyway and clears pendingFrom.
        if (!fits)
            render(row, view, pictureStart(view, leadWhenStill));
        else if (margins < 0.0 || margins > 2.0)
            render(row, view, pictureStart(view, margins < 0.0 ? leadGoingBack : leadGoingForward));
        else if (!looksRight(row, view))
            render(row, view, picture.start);
        else if (const auto from = std::exchange(picture.pendingFrom, std::nullopt))
            patch(row, view, *from);

        // The row furthest into its picture wins. Rows that are level take turns, since a renewed
        // one falls back to about 0.1 margins.
        if (movedForward && margins > dueMargins) {
            dueRow = row;
            dueMargins = margins;
        }
    }
    // Waits if this update has already drawn a whole picture; about half a margin is still left at
    // that point.
    if (dueRow && renders == rendersBefore)
        render(*dueRow, view, pictureStart(view, leadGoingForward));
}

void RowCache::render(int row, const View& view, std::int64_t start)
{
    auto& picture = images[row];
    const auto bounds = pictureBounds(view, row);
    const auto pixels = (bounds.withZeroOrigin().toFloat() * view.pixelScale).getSmallestIntegerContainer();
    picture.image =
        juce::Image(juce::Image::ARGB, pixels.getWidth(), pixels.getHeight(), true, juce::SoftwareImageType());
    // Must be set before drawWave, which reads it from the row.
    picture.start = start;
    picture.madeFor = view;
    picture.pendingFrom.reset();
    drawWave(picture.image, row, view, {0, bounds.getWidth()});
    picture.mirror.rebuild(picture.image);
    ++renders;
}

void RowCache::patch(int row, const View& view, std::int64_t fromSample)
{
    auto& picture = images[row];
    const double spp = view.samplesPerPixel();
    const int columnCount = pictureBounds(view, row).getWidth();
    const double changedColumn = std::floor(static_cast<double>(fromSample - picture.start) / spp);
    const int first = static_cast<int>(std::clamp<double>(changedColumn - peakDecimationFor(spp), 0, columnCount));
    // The change lies right of the picture, so there is nothing to redraw yet.
    if (first == columnCount)
        return;

    // Everything to the right is replaced: the peaks may have become fewer, and empty columns cost next to nothing.
    const auto area = picture.image.getBounds().withLeft(static_cast<int>(static_cast<float>(first) * view.pixelScale));
    // Only the cleared area is copied out, so what another row left elsewhere in the scratch image
    // does no harm.
    if (scratch.getBounds() != picture.image.getBounds())
        scratch = picture.image.createCopy();
    scratch.clear(area);
    drawWave(scratch, row, view, {first - patchOverlapPixels, columnCount});
    // The copy is an argument and so is finished before the mirror is updated from the picture.
    picture.mirror.update(picture.image, copyImageRegion(scratch, picture.image, area));
}

void RowCache::drawWave(juce::Image& target, int row, const View& view, juce::Range<int> columns) const
{
    const auto bounds = pictureBounds(view, row);
    const auto start = static_cast<double>(images[row].start);
    juce::Graphics g(target);
    g.addTransform(juce::AffineTransform::scale(view.pixelScale));
    // The centre moves from strip to picture coordinates: in a strip 130 high, row 0 has its
    // centre at 10.5 and its picture begins at -4, which gives 14.5.
    waves[row].draw(g,
                    {.samples = {start, start + bounds.getWidth() * view.samplesPerPixel()},
                     .columnCount = bounds.getWidth(),
                     .centreY = view.geometry.row(row).getCentreY() - static_cast<float>(bounds.getY()),
                     .amplitude = view.geometry.amplitude()},
                    accentColour(row), rowOpacity(row == view.currentLane), columns);
}

void RowCache::drawRow(juce::Graphics& g, const View& view, int row, std::int64_t validEnd, float opacity)
{
    const auto plot = view.geometry.plotArea();
    const auto xOf = [&](std::int64_t sample) {
        return plot.getStart() +
               (static_cast<double>(sample) - static_cast<double>(view.window.getStart())) / view.samplesPerPixel();
    };
    // Rounded up so that the column holding the last valid sample still shows, then kept within
    // the plot.
    const int right = static_cast<int>(std::clamp<double>(std::ceil(xOf(validEnd)), plot.getStart(), plot.getEnd()));
    const auto bounds = pictureBounds(view, row);

    const juce::Graphics::ScopedSaveState state(g);
    if (!g.reduceClipRegion(bounds.withLeft(plot.getStart()).withRight(right)))
        return;
    auto& picture = images[row];
    // This comes on top of the row opacity that drawWave has already put into the picture.
    g.setOpacity(opacity);
    picture.mirror.drawMirror(
        g, (picture.image.getBounds().toFloat() / view.pixelScale)
               .withPosition(static_cast<float>(xOf(picture.start)), static_cast<float>(bounds.getY())));
}

} // namespace bt6::ui::edit
