/*
 * Draws an image stretched over a rectangle, and writes the pixels itself when the placement comes
 * down to a shift by a fraction of a pixel. `drawImageStretched` builds the transform and
 * `drawShifted` decides whether the case fits; if not, the context draws the image. Otherwise the
 * current clip is cut to the image's outline, and its edge table calls `ShiftedFill` row by row.
 * Each run of pixels is mapped back into the source, sampled there and blended into the renderer's
 * target image.
 */
#include "ui/widgets/theme/ShiftedImage.h"

#include "ui/widgets/theme/SoftwareTarget.h"

namespace bt6::ui::paint {
namespace {

using EdgeTableClip = juce::RenderingHelpers::ClipRegions::EdgeTableRegion<SoftwareState>;

/// The renderer's stepping through a span's source positions, in 1/256 pixel: the same integers, so that every pixel
/// samples the source where the renderer's would.
struct SourceStepper {
    // Spreads the distance evenly over `steps`, which must be above zero, carrying the division's
    // remainder in `modulo`. From 0 to 640 in 3 steps gives `step` 213 and `remainder` 1, so the
    // positions are 0, 213, 426 and finally 640, where the carry adds the missing one.
    void set(int from, int to, int steps, int offset) noexcept
    {
        count = steps;
        step = (to - from) / count;
        remainder = modulo = (to - from) % count;
        position = from + offset;
        // Keeps `remainder` above zero for exact and negative distances too. With 512 over 2
        // steps, `step` becomes 255 and each `next` carries one, which still advances by 256.
        if (modulo <= 0) {
            modulo += count;
            remainder += count;
            --step;
        }
        modulo -= count;
    }

    void next() noexcept
    {
        modulo += remainder;
        position += step;
        if (modulo > 0) {
            modulo -= count;
            ++position;
        }
    }

    int position = 0;
    int count = 1, step = 0, modulo = 0, remainder = 0;
};

/// A pixel's value as it lies in memory, for `juce::PixelARGB::set`.
struct NativePixel {
    juce::uint32 argb;
    juce::uint32 getNativeARGB() const noexcept { return argb; }
};

/// What the renderer's filler for a transformed ARGB image onto an ARGB target does, for the one transform it gets
/// here (a translation), in the same integer arithmetic. A pixel whose source pixels are both transparent is left
/// alone: blending nothing changes nothing. `Target` is the target's pixel type.
template <class Target>
class ShiftedFill {
public:
    // Keeps references to both bitmaps, so they must outlive the fill. Adding one to the alpha
    // makes full opacity 256, and the later shift by 8 then leaves a coverage level unchanged.
    ShiftedFill(const juce::Image::BitmapData& target, const juce::Image::BitmapData& image,
                const juce::AffineTransform& transform, int alpha) noexcept
        : destination(target), source(image), inverse(transform.inverted()), extraAlpha(alpha + 1),
          maxX(image.width - 1), maxY(image.height - 1)
    {}

    // Has to run before any pixel or line of a row, because `span` takes both the row number and
    // the row's address from here.
    void setEdgeTableYPos(int y) noexcept
    {
        currentY = y;
        line = destination.getLinePointer(y);
    }

    void handleEdgeTablePixel(int x, int level) noexcept
    {
        span<true>(x, 1, static_cast<juce::uint32>(level * extraAlpha) >> 8);
    }

    void handleEdgeTablePixelFull(int x) noexcept { span<true>(x, 1, static_cast<juce::uint32>(extraAlpha)); }

    void handleEdgeTableLine(int x, int width, int level) noexcept
    {
        const int alpha = (level * extraAlpha) >> 8;
        // From 0xfe upwards the span counts as opaque and takes the cheaper blend without alpha.
        // An image alpha of 254 at full coverage gives 255 * 255 >> 8 = 254, so it lands here as
        // well.
        if (alpha < 0xfe)
            span<true>(x, width, static_cast<juce::uint32>(alpha));
        else
            span<false>(x, width, 0);
    }

    void handleEdgeTableLineFull(int x, int width) noexcept { handleEdgeTableLine(x, width, 255); }

    void handleEdgeTableRectangle(int x, int y, int width, int height, int level) noexcept
    {
        while (--height >= 0) {
            setEdgeTableYPos(y++);
            handleEdgeTableLine(x, width, level);
        }
    }

    void handleEdgeTableRectangleFull(int x, int y, int width, int height) noexcept
    {
        handleEdgeTableRectangle(x, y, width, height, 255);
    }

private:
    template <bool withAlpha>
    void span(int x, int width, juce::uint32 alpha) noexcept
    {
        // Maps pixel centres rather than corners; the offset of -128 below takes the half pixel
        // back, so the whole part names the left pixel of a pair. With a shift of 2.5, target
        // pixel 10 has its centre at 10.5, which maps to 8.0, or 2048. Less 128 that is 1920:
        // column 7 with fraction 128, an equal mix of columns 7 and 8.
        float right = static_cast<float>(x) + 0.5f, y = static_cast<float>(currentY) + 0.5f;
        float left = right, top = y;
        right += static_cast<float>(width);
        inverse.transformPoints(left, top, right, y);
        SourceStepper across, down;
        across.set(static_cast<int>(left * 256.0f), static_cast<int>(right * 256.0f), width, -128);
        down.set(static_cast<int>(top * 256.0f), static_cast<int>(y * 256.0f), width, -128);

        auto* out = line + x * destination.pixelStride;
        const bool oneRow = top == y && (down.position & 255) == 0;
        // The even path assumes exactly 256 per pixel and a whole source row. Truncating the two
        // ends to integers can make the distance differ by one, and such a span keeps to the
        // stepping loop.
        if (oneRow && static_cast<int>(right * 256.0f) - static_cast<int>(left * 256.0f) == 256 * width)
            return evenSpan<withAlpha>(out, width, across.position, down.position >> 8, alpha);
        for (int i = 0; i < width; ++i, out += destination.pixelStride) {
            const int sourceX = across.position, sourceY = down.position;
            // Both steppers advance before the transparency test, since skipping a clear pixel
            // must not shift the ones after it.
            across.next();
            down.next();
            juce::PixelARGB pixel;
            if (!sample(pixel, sourceX, sourceY))
                continue;
            auto& target = *reinterpret_cast<Target*>(out);
            if constexpr (withAlpha)
                target.blend(pixel, alpha);
            else
                target.blend(pixel);
        }
    }

    /// Every pixel of the span samples the same source row at the same fraction of a pixel.
    template <bool withAlpha>
    void evenSpan(juce::uint8* out, int width, int sourceX, int sourceY, juce::uint32 alpha) noexcept
    {
        // The shift and the mask also agree left of the image: -128 gives column -1 with fraction
        // 128. Rows outside the image repeat the nearest edge row.
        const int row = std::clamp(sourceY, 0, maxY), first = sourceX >> 8;
        const auto fraction = static_cast<juce::uint32>(sourceX & 255), rest = 256 - fraction;
        const auto* pixels = reinterpret_cast<const juce::uint32*>(at(0, row));
        const auto blend = [&](juce::uint8* to, juce::uint32 argb) {
            auto& target = *reinterpret_cast<Target*>(to);
            juce::PixelARGB pixel;
            pixel.set(NativePixel{argb});
            if constexpr (withAlpha)
                target.blend(pixel, alpha);
            else
                target.blend(pixel);
        };
        const int stride = destination.pixelStride;
        for (int i = 0; i < width; ++i, out += stride) {
            const int column = first + i;
            // The last column has no right neighbour to mix with, so it is taken as it is, like
            // the columns beyond either edge, which repeat the edge pixel.
            if (!juce::isPositiveAndBelow(column, maxX)) {
                if (const auto edge = pixels[std::clamp(column, 0, maxX)]; edge != 0)
                    blend(out, edge);
                continue;
            }
            const auto left = pixels[column], right = pixels[column + 1];
            if ((left | right) == 0)
                continue;
            // Equal neighbours need no mixing. Only an opaque pixel drawn without extra alpha may
            // overwrite the target; the others still have to blend.
            if (left == right) {
                // Averaging a pixel with itself gives it back, and an opaque one covers what lies below.
                if (withAlpha || (left >> 24) != 0xff) {
                    blend(out, left);
                } else {
                    juce::PixelARGB pixel;
                    pixel.set(NativePixel{left});
                    reinterpret_cast<Target*>(out)->set(pixel);
                }
                continue;
            }
            // Two channels at a time: no sum reaches the next channel's bits.
            const auto even =
                (((left & 0x00ff00ffu) * rest + (right & 0x00ff00ffu) * fraction + 0x00800080u) >> 8) & 0x00ff00ffu;
            // The other two channels are shifted down first to leave room for the products: 255 *
            // 256 + 128 still fits in 16 bits. Channel values 200 and 100 at fraction 64 give (200
            // * 192 + 100 * 64 + 128) >> 8 = 175.
            const auto odd =
                ((((left >> 8) & 0x00ff00ffu) * rest + ((right >> 8) & 0x00ff00ffu) * fraction + 0x00800080u) >> 8) &
                0x00ff00ffu;
            blend(out, even | (odd << 8));
        }
    }

    const juce::uint8* at(int x, int y) const noexcept { return source.getPixelPointer(x, y); }

    // Tests all four channels at once, which works because `PixelARGB` holds premultiplied colour.
    static bool isClear(const juce::uint8* pixel) noexcept
    {
        return reinterpret_cast<const juce::PixelARGB*>(pixel)->getNativeARGB() == 0;
    }

    /// False when the result is transparent.
    bool sample(juce::PixelARGB& pixel, int sourceX, int sourceY) const noexcept
    {
        const int x = sourceX >> 8, y = sourceY >> 8;
        const auto fractionX = static_cast<juce::uint32>(sourceX & 255);
        const auto fractionY = static_cast<juce::uint32>(sourceY & 255);
        // Being below `maxX`, rather than equal to it, guarantees a right neighbour; `maxY` does
        // the same for the row below. An image one pixel wide therefore never mixes across.
        if (juce::isPositiveAndBelow(x, maxX)) {
            if (juce::isPositiveAndBelow(y, maxY) && fractionY != 0)
                return average4(pixel, at(x, y), fractionX, fractionY);
            // A row of its own weighs nothing next to the one below, so two pixels give what four would.
            const int row = juce::isPositiveAndBelow(y, maxY) ? y : (y < 0 ? 0 : maxY);
            return average2(pixel, at(x, row), source.pixelStride, fractionX);
        }
        // Left or right of the image only rows can be mixed, so the line stride takes the place of
        // the pixel stride.
        if (juce::isPositiveAndBelow(y, maxY))
            return average2(pixel, at(x < 0 ? 0 : maxX, y), source.lineStride, fractionY);
        // Out of range both ways: the nearest corner pixel stands alone, without weights.
        const auto* only = at(std::clamp(x, 0, maxX), std::clamp(y, 0, maxY));
        pixel = *reinterpret_cast<const juce::PixelARGB*>(only);
        return !isClear(only);
    }

    // `stride` chooses the direction, a pixel for the right neighbour or a line for the one below.
    // When both are clear it returns before touching `pixel`. The 128 in each sum rounds to
    // nearest.
    static bool average2(juce::PixelARGB& pixel, const juce::uint8* first, int stride, juce::uint32 fraction) noexcept
    {
        const auto* second = first + stride;
        if (isClear(first) && isClear(second))
            return false;
        juce::uint32 sum[4];
        for (int k = 0; k < 4; ++k)
            sum[k] = 128 + (256 - fraction) * first[k] + fraction * second[k];
        pixel.setARGB(static_cast<juce::uint8>(sum[juce::PixelARGB::indexA] >> 8),
                      static_cast<juce::uint8>(sum[juce::PixelARGB::indexR] >> 8),
                      static_cast<juce::uint8>(sum[juce::PixelARGB::indexG] >> 8),
                      static_cast<juce::uint8>(sum[juce::PixelARGB::indexB] >> 8));
        return true;
    }

    bool average4(juce::PixelARGB& pixel, const juce::uint8* topLeft, juce::uint32 fractionX,
                  juce::uint32 fractionY) const noexcept
    {
        const auto* topRight = topLeft + source.pixelStride;
        const auto* bottomLeft = topLeft + source.lineStride;
        const auto* bottomRight = bottomLeft + source.pixelStride;
        if (isClear(topLeft) && isClear(topRight) && isClear(bottomLeft) && isClear(bottomRight))
            return false;
        // Clockwise from the top left, so the third weight belongs to the bottom right. They add
        // up to 65536, hence the shift by 16: fractions 128 and 64 give 24576, 24576, 8192 and
        // 8192.
        const juce::uint32 weights[4] = {(256 - fractionX) * (256 - fractionY), fractionX * (256 - fractionY),
                                         fractionX * fractionY, (256 - fractionX) * fractionY};
        juce::uint32 sum[4];
        for (int k = 0; k < 4; ++k)
            sum[k] = 256 * 128 + weights[0] * topLeft[k] + weights[1] * topRight[k] + weights[2] * bottomRight[k] +
                     weights[3] * bottomLeft[k];
        pixel.setARGB(static_cast<juce::uint8>(sum[juce::PixelARGB::indexA] >> 16),
                      static_cast<juce::uint8>(sum[juce::PixelARGB::indexR] >> 16),
                      static_cast<juce::uint8>(sum[juce::PixelARGB::indexG] >> 16),
                      static_cast<juce::uint8>(sum[juce::PixelARGB::indexB] >> 16));
        return true;
    }

    const juce::Image::BitmapData& destination;
    const juce::Image::BitmapData& source;
    const juce::AffineTransform inverse;
    const int extraAlpha;
    const int maxX, maxY;
    int currentY = 0;
    juce::uint8* line = nullptr;
};

/// False when the renderer should draw the image itself: another renderer, another format, a scale or a turn, or a
/// position it rounds to whole pixels anyway.
bool drawShifted(juce::Graphics& g, const juce::Image& image, const juce::AffineTransform& placement)
{
    auto* software = softwareStateOf(g);
    if (software == nullptr || image.getFormat() != juce::Image::ARGB)
        return false;
    auto& state = *software;
    // With no clip or a fully transparent fill there is nothing to draw, which counts as done, so
    // the caller doesn't draw it again.
    if (state.clip == nullptr || state.fillType.colour.isTransparent())
        return true;
    const auto format = state.image.getFormat();
    if (format != juce::Image::ARGB && format != juce::Image::RGB)
        return false;

    // Includes the context's own transform, so the tests below see the placement in target pixels.
    const auto transform = state.transform.getTransformWith(placement);
    if (!SoftwareState::isOnlyTranslationAllowingError(transform, 0.002f))
        return false;
    const auto x256 = static_cast<int>(transform.getTranslationX() * 256.0f);
    const auto y256 = static_cast<int>(transform.getTranslationY() * 256.0f);
    // 224 masks the fraction bits worth an eighth of a pixel or more. An offset of 10.1 gives
    // 2585, whose fraction of 25 sets none of them; if the other axis has none either, the
    // renderer takes over. An offset of 10.5 has fraction 128 and stays here.
    if (state.interpolationQuality == juce::Graphics::lowResamplingQuality || ((x256 | y256) & 224) == 0)
        return false;

    juce::Path outline;
    outline.addRectangle(image.getBounds());
    // Works on a clone because clipping can change the region, and the context's own clip must
    // survive this call. Null means that no part of the image is visible.
    const auto clip = state.clip->clone()->clipToPath(outline, transform);
    if (clip == nullptr)
        return true;
    const auto alpha = state.fillType.colour.getAlpha();
    auto* table = dynamic_cast<EdgeTableClip*>(clip.get());
    // Only an edge table can drive `ShiftedFill`; another kind of region renders the image itself,
    // already cut to the outline.
    if (table == nullptr) {
        clip->renderImageTransformed(state, image, alpha, transform, state.interpolationQuality, false);
        return true;
    }
    // Opened for reading too, since blending starts from the pixels already there. Both bitmaps
    // stay open until the iteration ends.
    const juce::Image::BitmapData target(state.image, juce::Image::BitmapData::readWrite);
    const juce::Image::BitmapData source(image, juce::Image::BitmapData::readOnly);
    if (format == juce::Image::ARGB) {
        ShiftedFill<juce::PixelARGB> fill(target, source, transform, alpha);
        table->edgeTable.iterate(fill);
    } else {
        ShiftedFill<juce::PixelRGB> fill(target, source, transform, alpha);
        table->edgeTable.iterate(fill);
    }
    return true;
}

} // namespace

bool drawImageStretched(juce::Graphics& g, const juce::Image& image, juce::Rectangle<float> destination)
{
    // Nothing is drawn in this case, and the result is the same false as after the fallback below.
    if (!image.isValid() || g.isClipEmpty())
        return false;
    const auto placement = juce::RectanglePlacement(juce::RectanglePlacement::stretchToFit)
                               .getTransformToFit(image.getBounds().toFloat(), destination);
    if (drawShifted(g, image, placement))
        return true;
    g.drawImageTransformed(image, placement);
    return false;
}

} // namespace bt6::ui::paint
