/*
 * Holds drawImageStretched to the exact pixels that juce::Graphics::drawImage produces for an
 * image at a fractional position. Each case paints one generated strip twice, once with either
 * function, onto equal backgrounds with the same clip, scale and opacity, and then compares the
 * results without tolerance. The function's return value is checked as well, since it tells
 * whether it resampled the image itself or left the work to the renderer.
 */
#include "ui/widgets/theme/ShiftedImage.h"
#include "ui/widgets/theme/RoundedClip.h"

#include <gtest/gtest.h>

#include <random>

namespace bt6::ui::paint {
namespace {

/// Something like a waveform strip: clear above a ragged body, opaque at the bottom, with soft edges and scattered
/// pixels.
juce::Image stripLike(int width, int height, std::uint32_t seed)
{
    // An in-memory image that starts fully transparent, so the software renderer does the drawing
    // on any platform.
    juce::Image image(juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    // The fixed seed repeats the number sequence on every run. The order in which function
    // arguments draw from it is up to the compiler, which does no harm here because both paintings
    // use the same strip.
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    juce::Path body;
    body.startNewSubPath(0.0f, static_cast<float>(height));
    // Puts a corner at every third column, between 20 and 100 percent of the height. At height 40
    // that is y 8 to 40, which leaves the top rows clear but for the scattered pixels.
    for (int x = 0; x <= width; x += 3)
        body.lineTo(static_cast<float>(x), static_cast<float>(height) * (0.2f + 0.8f * unit(random)));
    body.lineTo(static_cast<float>(width), static_cast<float>(height));
    body.closeSubPath();
    juce::Graphics g(image);
    g.setColour(juce::Colour(0xFFF2C14E).withAlpha(0.85f));
    g.fillPath(body);
    g.setColour(juce::Colour(0xFF4EA0F2));
    g.strokePath(body, juce::PathStrokeType(1.0f));
    g.setColour(juce::Colour(0xFF2E5A8C));
    g.fillRect(0, height * 3 / 4, width, height / 4);
    for (int i = 0; i < width; ++i)
        image.setPixelAt(static_cast<int>(unit(random) * static_cast<float>(width)),
                         static_cast<int>(unit(random) * static_cast<float>(height)),
                         juce::Colour::fromFloatRGBA(unit(random), unit(random), unit(random), unit(random)));
    return image;
}

/// A background that is neither flat nor opaque everywhere, so that every blend shows.
juce::Image background(int width, int height, juce::Image::PixelFormat format)
{
    juce::Image image(format, width, height, true, juce::SoftwareImageType());
    // The casts wrap at 256, so red at x = 40 is 280 - 256 = 24. Neighbouring pixels therefore
    // differ, and a result that is off by one column or row can't match by chance. Every fifth
    // column is partly clear where the format keeps alpha.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixelAt(x, y,
                             juce::Colour(static_cast<juce::uint8>(x * 7), static_cast<juce::uint8>(y * 11),
                                          static_cast<juce::uint8>((x + y) * 3),
                                          static_cast<juce::uint8>(x % 5 == 0 ? 140 : 255)));
    return image;
}

bool samePixels(const juce::Image& a, const juce::Image& b)
{
    // Sizes are compared first because getPixelAt gives a transparent colour outside an image, and
    // extra rows or columns of b would not be looked at.
    if (a.getBounds() != b.getBounds())
        return false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt(x, y) != b.getPixelAt(x, y))
                return false;
    return true;
}

enum class Clip { None, CornersCut, Rounded, Layer };

// The table fills the fields by position and the loop unpacks them in the same order, so a new
// field has to be added in all three places.
struct Case {
    // How far the strip is shifted to the left, in units before scaling. At scale 1.5 an offset of
    // 5.2 is 7.8 pixels.
    float offset;
    float scale;
    float opacity;
    Clip clip;
    juce::Image::PixelFormat target = juce::Image::ARGB;
    bool resampledHere = true; ///< Else the renderer rounds the position to whole pixels and blits.
};

TEST(ShiftedImage, PaintsWhatTheRendererPaints)
{
    constexpr int width = 120, height = 40;
    // 2.0 and 59.999 lie on or within a thousandth of a whole pixel and are left to the renderer,
    // while 0.1 is already far enough off to be resampled. The offset -0.4 starts the strip inside
    // the lane, so its left edge shows.
    const Case cases[] = {
        {0.3f, 1.0f, 1.0f, Clip::None},
        {17.55f, 1.0f, 1.0f, Clip::None},
        {0.125f, 1.0f, 1.0f, Clip::None},
        {0.1f, 1.0f, 1.0f, Clip::None},
        {59.999f, 1.0f, 1.0f, Clip::None, juce::Image::ARGB, false},
        {0.5f, 1.0f, 0.62f, Clip::None},
        {33.7f, 1.0f, 0.35f, Clip::CornersCut},
        {12.25f, 1.0f, 1.0f, Clip::CornersCut},
        {8.61f, 1.0f, 0.62f, Clip::Rounded},
        {8.61f, 1.0f, 1.0f, Clip::Layer},
        {3.3f, 2.0f, 1.0f, Clip::None},
        {44.4f, 2.0f, 0.62f, Clip::CornersCut},
        {5.2f, 1.5f, 1.0f, Clip::None},
        {2.0f, 1.0f, 1.0f, Clip::None, juce::Image::ARGB, false},
        {-0.4f, 1.0f, 1.0f, Clip::None},
        {0.3f, 1.0f, 1.0f, Clip::None, juce::Image::RGB},
        {21.7f, 1.0f, 0.62f, Clip::CornersCut, juce::Image::RGB},
        {4.4f, 2.0f, 1.0f, Clip::Rounded, juce::Image::RGB},
    };
    for (const auto& [offset, scale, opacity, clip, format, resampledHere] : cases) {
        SCOPED_TRACE(testing::Message() << "offset " << offset << ", scale " << scale << ", opacity " << opacity
                                        << ", clip " << static_cast<int>(clip) << ", format " << format);
        // The strip has one pixel for each target pixel it will cover: at scale 1.5 it is 360 by
        // 60 for a destination of 240 by 40 units. No real stretching is left, just the fractional
        // shift.
        const int physicalWidth = static_cast<int>(std::ceil(2.0f * width * scale));
        const auto strip = stripLike(physicalWidth, static_cast<int>(std::ceil(height * scale)), 7);
        const juce::Rectangle destination(-offset, 0.0f, 2.0f * width, static_cast<float>(height));

        // Builds a new target for each call, so the second painting doesn't blend over the first.
        const auto paint = [&](auto draw) {
            auto target = background(static_cast<int>(width * scale) + 6, static_cast<int>(height * scale) + 2, format);
            juce::Graphics g(target);
            // Set before the scale, so the margin stays 3 pixels at the sides and 1 above and
            // below whatever the scale. The extra 6 and 2 pixels of the target make room for it.
            g.setOrigin(3, 1);
            g.addTransform(juce::AffineTransform::scale(scale));
            g.setOpacity(opacity);
            const juce::Rectangle<float> lane(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height));
            switch (clip) {
            case Clip::None: draw(g); break;
            case Clip::CornersCut:
                // Cutting two opposite corners leaves a clip that is no longer one rectangle, so
                // the drawing has to go through several pieces.
                g.excludeClipRegion({0, 0, 6, 6});
                g.excludeClipRegion({width - 6, height - 6, 6, 6});
                draw(g);
                break;
            case Clip::Rounded: paintInsideRounded(g, lane, 6.0f, [&] { draw(g); }); break;
            case Clip::Layer:
                // The strip is drawn into a layer of its own, which is blended at 35 percent when
                // it ends, so the function has to work on a target other than the image itself.
                g.beginTransparencyLayer(0.35f);
                draw(g);
                g.endTransparencyLayer();
                break;
            }
            return target;
        };
        const auto expected =
            paint([&](juce::Graphics& g) { g.drawImage(strip, destination, juce::RectanglePlacement::stretchToFit); });
        // Collected with |= so that one resampled call counts even if the clip helper runs the
        // callback more than once.
        bool resampled = false;
        const auto drawn = paint([&](juce::Graphics& g) { resampled |= drawImageStretched(g, strip, destination); });
        EXPECT_TRUE(samePixels(drawn, expected));
        EXPECT_EQ(resampled, resampledHere);
    }
}

} // namespace
} // namespace bt6::ui::paint
