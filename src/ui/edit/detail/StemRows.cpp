/*
 * Fills many thin stems straight into the software renderer's image, with the same pixels as if
 * the renderer had filled them one by one. Call begin, then reserve for whatever else will be
 * painted meanwhile, then fill for the stems, and finish at the end. Each fill is cut into runs by
 * walkClip and StemRecorder; takeInto blends a run's reserved rows at once and queues the rest.
 * Finish blends the queue row by row across the columns. Where the target does not suit this, fill
 * falls back to the plain Graphics call.
 */
#include "ui/edit/detail/StemRows.h"

#include "ui/widgets/theme/SoftwareTarget.h"

#include <algorithm>
#include <climits>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace bt6::ui::edit {
namespace {

// Blending multiplies by the alpha and shifts right by 8, so 256 changes nothing, whereas 255
// would darken slightly.
constexpr juce::uint32 wholeAlpha = 256;

using RectangleClip = juce::RenderingHelpers::ClipRegions::RectangleListRegion<paint::SoftwareState>;

const RectangleClip* rectangleClipOf(const paint::SoftwareState& state)
{
    // A clip of another kind gives null, and the callers then leave the work to the renderer.
    return state.clip == nullptr ? nullptr : dynamic_cast<const RectangleClip*>(state.clip.get());
}

juce::Rectangle<float> inDeviceSpace(const paint::SoftwareState& state, juce::Rectangle<float> area)
{
    // Under a rotation the second form would be just a bounding box, which is why begin and fill
    // turn rotated states away.
    return state.transform.isOnlyTranslated ? state.transform.translated(area)
                                            : state.transform.boundsAfterTransform(area);
}

/// A pixel's value as it lies in memory, for `juce::PixelARGB::set`.
struct NativePixel {
    juce::uint32 argb;
    juce::uint32 getNativeARGB() const noexcept { return argb; }
};

template <class Target>
forcedinline void blendInto(juce::uint8* pixel, juce::uint32 colour, juce::uint32 alpha) noexcept
{
    juce::PixelARGB source;
    source.set(NativePixel{colour});
    reinterpret_cast<Target*>(pixel)->blend(source, alpha);
}

#if defined(__SSE2__)
/// `juce::PixelARGB::blend` with an extra alpha for four pixels, channel by channel in 16 bits: no product there
/// exceeds 255 × 256, and the renderer's clamp of a sum is the saturation of the pack.
inline __m128i blendFour(__m128i target, __m128i colours, __m128i alphas) noexcept
{
    const auto zero = _mm_setzero_si128(), whole = _mm_set1_epi16(256);
    // Spreads each pixel's alpha over its four channels. The alphas are at most 256, so the signed
    // pack to 16 bits keeps them whole.
    const auto packed = _mm_packs_epi32(alphas, alphas);
    const auto pairs = _mm_unpacklo_epi16(packed, packed);
    const __m128i extra[2] = {_mm_unpacklo_epi32(pairs, pairs), _mm_unpackhi_epi32(pairs, pairs)};
    const __m128i source[2] = {_mm_unpacklo_epi8(colours, zero), _mm_unpackhi_epi8(colours, zero)};
    const __m128i below[2] = {_mm_unpacklo_epi8(target, zero), _mm_unpackhi_epi8(target, zero)};
    __m128i sum[2];
    for (int half = 0; half < 2; ++half) {
        // The shift has to be the logical one, as products go up to 65280 and would count as
        // negative in signed 16 bits. A channel of 200 with an alpha of 128 becomes 25600 / 256 =
        // 100.
        const auto faded = _mm_srli_epi16(_mm_mullo_epi16(source[half], extra[half]), 8);
        // The alpha is the fourth byte of a pixel in memory.
        const auto fadedAlpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(faded, 0xFF), 0xFF);
        const auto kept = _mm_srli_epi16(_mm_mullo_epi16(below[half], _mm_sub_epi16(whole, fadedAlpha)), 8);
        sum[half] = _mm_add_epi16(faded, kept);
    }
    return _mm_packus_epi16(sum[0], sum[1]);
}
#endif

} // namespace

/// Takes the calls that the renderer's solid fill gets and hands them on as runs, blended as that fill blends them.
struct StemRecorder {
    StemRows& rows;
    juce::PixelARGB colour;
    int y = 0;

    void setEdgeTableYPos(int row) noexcept { y = row; }

    // A single pixel passes its level on as the blend's extra alpha, while lines and rectangles
    // multiply it into the colour first. The two round differently: a channel of 200 at level 127
    // gives 200 × 127 / 256 = 99 here, but 100 there.
    void handleEdgeTablePixel(int x, int level) { rows.take({x, y, 1, 1, colour, static_cast<juce::uint32>(level)}); }

    void handleEdgeTablePixelFull(int x) { rows.take({x, y, 1, 1, colour, wholeAlpha}); }

    void handleEdgeTableLine(int x, int width, int level) { handleEdgeTableRectangle(x, y, width, 1, level); }

    void handleEdgeTableLineFull(int x, int width) { handleEdgeTableRectangle(x, y, width, 1, 255); }

    void handleEdgeTableRectangle(int x, int top, int width, int height, int level)
    {
        auto faded = colour;
        // multiplyAlpha adds one to the level before it multiplies, so 255 leaves the colour as it
        // is. That is why the full variants pass 255 here and the full pixel passes 256.
        faded.multiplyAlpha(level);
        rows.take({x, top, width, height, faded, wholeAlpha});
    }

    void handleEdgeTableRectangleFull(int x, int top, int width, int height)
    {
        handleEdgeTableRectangle(x, top, width, height, 255);
    }
};

namespace {

/// The renderer's walk over a list of rectangles for a fractional rectangle, call for call.
void walkClip(const juce::RectangleList<int>& clip, juce::Rectangle<float> area, StemRecorder& r)
{
    // Splits the area into whole pixels, left to right and top to bottom, and partly covered edges
    // with their alphas. The total values include those edges: from 10.25 to 20.5, rows 11 to 19
    // are whole while 10 and 20 are partial.
    const juce::RenderingHelpers::FloatRectangleRasterisingInfo f(area);
    for (const auto& i : clip) {
        const auto clipLeft = i.getX(), clipRight = i.getRight(), clipTop = i.getY(), clipBottom = i.getBottom();
        // Since the area is known to overlap this rectangle, each partial edge below needs a test
        // against one side of the clip only.
        if (!(f.totalBottom > clipTop && f.totalTop < clipBottom && f.totalRight > clipLeft && f.totalLeft < clipRight))
            continue;
        // A column without partial sides needs no corner alphas, and its middle is sent as a
        // rectangle even when it is one row high.
        if (f.isOnePixelWide()) {
            if (f.topAlpha != 0 && f.totalTop >= clipTop) {
                r.setEdgeTableYPos(f.totalTop);
                r.handleEdgeTablePixel(f.left, f.topAlpha);
            }
            const auto y1 = std::max(clipTop, f.top), y2 = std::min(f.bottom, clipBottom);
            if (y2 - y1 > 0)
                r.handleEdgeTableRectangleFull(f.left, y1, 1, y2 - y1);
            if (f.bottomAlpha != 0 && f.bottom < clipBottom) {
                r.setEdgeTableYPos(f.bottom);
                r.handleEdgeTablePixel(f.left, f.bottomAlpha);
            }
            continue;
        }
        const auto clippedLeft = std::max(f.left, clipLeft);
        // This can be zero or less. A selected stem 1.6 wide around x = 50 covers 49.2 to 50.8,
        // which is two partial columns with nothing whole between them.
        const auto clippedWidth = std::min(f.right, clipRight) - clippedLeft;
        const bool doLeftAlpha = f.leftAlpha != 0 && f.totalLeft >= clipLeft;
        const bool doRightAlpha = f.rightAlpha != 0 && f.right < clipRight;
        if (f.topAlpha != 0 && f.totalTop >= clipTop) {
            r.setEdgeTableYPos(f.totalTop);
            if (doLeftAlpha)
                r.handleEdgeTablePixel(f.totalLeft, f.getTopLeftCornerAlpha());
            if (clippedWidth > 0)
                r.handleEdgeTableLine(clippedLeft, clippedWidth, f.topAlpha);
            if (doRightAlpha)
                r.handleEdgeTablePixel(f.right, f.getTopRightCornerAlpha());
        }
        const auto y1 = std::max(clipTop, f.top), y2 = std::min(f.bottom, clipBottom), h = y2 - y1;
        // One row must not be merged with the case below: its sides go out as pixels and not as
        // rectangles, which round differently.
        if (h == 1) {
            r.setEdgeTableYPos(y1);
            if (doLeftAlpha)
                r.handleEdgeTablePixel(f.totalLeft, f.leftAlpha);
            if (clippedWidth > 0)
                r.handleEdgeTableLineFull(clippedLeft, clippedWidth);
            if (doRightAlpha)
                r.handleEdgeTablePixel(f.right, f.rightAlpha);
        } else if (h > 1) {
            if (doLeftAlpha)
                r.handleEdgeTableRectangle(f.totalLeft, y1, 1, h, f.leftAlpha);
            if (clippedWidth > 0)
                r.handleEdgeTableRectangleFull(clippedLeft, y1, clippedWidth, h);
            if (doRightAlpha)
                r.handleEdgeTableRectangle(f.right, y1, 1, h, f.rightAlpha);
        }
        if (f.bottomAlpha != 0 && f.bottom < clipBottom) {
            r.setEdgeTableYPos(f.bottom);
            if (doLeftAlpha)
                r.handleEdgeTablePixel(f.totalLeft, f.getBottomLeftCornerAlpha());
            if (clippedWidth > 0)
                r.handleEdgeTableLine(clippedLeft, clippedWidth, f.bottomAlpha);
            if (doRightAlpha)
                r.handleEdgeTablePixel(f.right, f.getBottomRightCornerAlpha());
        }
    }
}

} // namespace

void StemRows::begin(juce::Graphics& g)
{
    takingOver = false;
    waiting.clear();
    const auto* state = paint::softwareStateOf(g);
    // Anything but an unrotated rectangle clip on a 32-bit or RGB image leaves takingOver false,
    // and every fill then goes to the renderer.
    if (state == nullptr || rectangleClipOf(*state) == nullptr || state->transform.isRotated ||
        (state->image.getFormat() != juce::Image::ARGB && state->image.getFormat() != juce::Image::RGB))
        return;
    takingOver = true;
    opaqueTarget = state->image.getFormat() == juce::Image::RGB;
    target = state->image;
    pixels = std::make_unique<juce::Image::BitmapData>(target, juce::Image::BitmapData::readWrite);
    // INT_MIN means that nothing is reserved in the column, so its runs can wait in full.
    freeFrom.assign(static_cast<std::size_t>(target.getWidth()), INT_MIN);
}

// Marks the columns under the area as not free above its bottom edge, so that stems there are
// blended at once and keep their order with what is painted over them. Reserve before the fills
// concerned: raising the limit does not bring forward a run that already waits, and a later one
// would then be blended before it.
void StemRows::reserve(juce::Graphics& g, juce::Rectangle<float> area)
{
    if (!takingOver)
        return;
    const auto device = inDeviceSpace(*paint::softwareStateOf(g), area).getSmallestIntegerContainer();
    const int first = std::max(device.getX(), 0), last = std::min(device.getRight(), target.getWidth());
    for (int column = first; column < last; ++column) {
        auto& free = freeFrom[static_cast<std::size_t>(column)];
        free = std::max(free, device.getBottom());
    }
}

void StemRows::fill(juce::Graphics& g, juce::Rectangle<float> rectangle)
{
    const auto* state = takingOver ? paint::softwareStateOf(g) : nullptr;
    const auto* clip = state == nullptr ? nullptr : rectangleClipOf(*state);
    // The state is looked up anew for each fill, because the clip, colour, transform or image may
    // have changed since begin. After the fallback takingOver is off, so later stems also go to
    // the renderer and the order holds until the next begin.
    if (clip == nullptr || !state->fillType.isColour() || state->transform.isRotated || state->image != target) {
        // What waits was filled before this, so it goes first.
        finish();
        g.fillRect(rectangle);
        return;
    }
    if (rectangle.isEmpty())
        return;
    StemRecorder recorder{*this, state->fillType.colour.getPixelARGB()};
    walkClip(clip->clip, inDeviceSpace(*state, rectangle), recorder);
}

void StemRows::take(const Run& run)
{
    if (opaqueTarget)
        takeInto<juce::PixelRGB>(run);
    else
        takeInto<juce::PixelARGB>(run);
}

template <class Target>
void StemRows::takeInto(const Run& run)
{
    const auto colour = run.colour.getNativeARGB();
    for (int column = run.x; column < run.x + run.width; ++column) {
        // Rows above the split are blended now and the others wait. With a limit of 40, a run over
        // rows 30 to 99 blends 30 to 39 and queues 40 to 99. A limit outside the run is clamped to
        // its ends, so one part is empty. The column indexes freeFrom unchecked and must lie
        // within the target.
        const int split = std::clamp(freeFrom[static_cast<std::size_t>(column)], run.y, run.y + run.height);
        auto* pixel = pixels->getPixelPointer(column, run.y);
        for (int row = run.y; row < split; ++row, pixel += pixels->lineStride)
            blendInto<Target>(pixel, colour, run.alpha);
        if (split < run.y + run.height)
            waiting.push_back({column, split, run.y + run.height, colour, run.alpha});
    }
}

// Blends what still waits and lets go of the image. The queue has to be emptied while the pixels
// are still mapped. A second call finds nothing waiting and does no harm, so fill may have called
// this already.
void StemRows::finish()
{
    takingOver = false;
    fillWaiting();
    pixels.reset();
    target = {};
}

void StemRows::fillWaiting()
{
    if (opaqueTarget)
        fillWaitingInto<juce::PixelRGB>();
    else
        fillWaitingInto<juce::PixelARGB>();
}

template <class Target>
void StemRows::fillWaitingInto()
{
    if (waiting.empty())
        return;
    // Within a column the runs keep their order, as layers: every column's first run, then every column's second.
    std::ranges::stable_sort(waiting, {}, &Waiting::column);
    // The grid below spans the columns from the first to the last that has a run, gaps included.
    const int firstColumn = waiting.front().column, columns = waiting.back().column - firstColumn + 1;
    int layers = 0, top = INT_MAX, bottom = INT_MIN;
    std::vector<int> layerOf(waiting.size());
    for (std::size_t i = 0; i < waiting.size(); ++i) {
        // Counts up while the column stays the same and starts again at 0 with the next. Runs in
        // columns 5, 5 and 7 get layers 0, 1 and 0, so the grid has 2 layers of 3 columns and they
        // land in cells 0, 3 and 2.
        layerOf[i] = i > 0 && waiting[i - 1].column == waiting[i].column ? layerOf[i - 1] + 1 : 0;
        layers = std::max(layers, layerOf[i] + 1);
        top = std::min(top, waiting[i].top);
        bottom = std::max(bottom, waiting[i].bottom);
    }
    const auto cells = static_cast<std::size_t>(layers) * static_cast<std::size_t>(columns);
    layerColour.assign(cells, 0);
    // An alpha of 0 marks a cell without a run, which both loops below pass over.
    layerAlpha.assign(cells, 0);
    layerTop.assign(cells, 0);
    layerBottom.assign(cells, 0);
    for (std::size_t i = 0; i < waiting.size(); ++i) {
        const auto cell = static_cast<std::size_t>(layerOf[i] * columns + waiting[i].column - firstColumn);
        layerColour[cell] = waiting[i].colour;
        layerAlpha[cell] = waiting[i].alpha;
        layerTop[cell] = waiting[i].top;
        layerBottom[cell] = waiting[i].bottom;
    }

    // Going along the rows reads the image in memory order and puts neighbouring columns side by
    // side for the four-pixel blend. For each pixel the layers still follow one another in the
    // order in which the runs were taken.
    for (int row = top; row < bottom; ++row) {
        auto* line = pixels->getLinePointer(row) + firstColumn * pixels->pixelStride;
        for (int layer = 0; layer < layers; ++layer) {
            const auto at = static_cast<std::size_t>(layer * columns);
            int column = 0;
#if defined(__SSE2__)
            const auto here = _mm_set1_epi32(row);
            // Takes groups of four for 4-byte ARGB pixels only. The loop after it handles the
            // remaining columns, or all of them for other targets.
            for (; std::is_same_v<Target, juce::PixelARGB> && pixels->pixelStride == 4 && column + 4 <= columns;
                 column += 4) {
                const auto cell = at + static_cast<std::size_t>(column);
                // Set where top <= row < bottom, the same test that the single-pixel loop makes.
                const auto within = _mm_andnot_si128(
                    _mm_cmpgt_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(&layerTop[cell])), here),
                    _mm_cmpgt_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(&layerBottom[cell])), here));
                const auto alphas =
                    _mm_and_si128(within, _mm_loadu_si128(reinterpret_cast<const __m128i*>(&layerAlpha[cell])));
                if (_mm_movemask_epi8(_mm_cmpeq_epi32(alphas, _mm_setzero_si128())) == 0xFFFF)
                    continue;
                auto* four = reinterpret_cast<__m128i*>(line + column * 4);
                const auto colours = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&layerColour[cell]));
                // All four pixels are written back, but one with an alpha of 0 adds nothing and
                // keeps 256 / 256 of what was there, so it stays the same.
                _mm_storeu_si128(four, blendFour(_mm_loadu_si128(four), colours, alphas));
            }
#endif
            for (; column < columns; ++column) {
                const auto cell = at + static_cast<std::size_t>(column);
                if (layerAlpha[cell] != 0 && layerTop[cell] <= row && row < layerBottom[cell])
                    blendInto<Target>(line + column * pixels->pixelStride, layerColour[cell], layerAlpha[cell]);
            }
        }
    }
    waiting.clear();
}

} // namespace bt6::ui::edit
