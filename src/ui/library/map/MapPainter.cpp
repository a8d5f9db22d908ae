/*
 * Turns the model, the camera's view and a look into the pane's pixels. paintMap computes a key
 * from these and hands it to one of two paths, and each path clears the images and keys of the
 * other. The direct path compares the key with its caches and draws at once. The background path
 * sends a scene snapshot to a worker, whose installer stores the image together with the view it
 * was made for and asks for a repaint. paintControls then draws over the finished map, outside the
 * cached images.
 */
#include "ui/library/map/MapPainter.h"

#include "ui/library/feed/LibraryFeedBuilder.h"
#include "ui/library/map/MapScene.h"
#include "ui/library/model/LibraryViewModel.h"
#include "ui/widgets/theme/Paint.h"

#include "core/Utf8.h"

#include <cmath>

namespace bt6::ui::library {
namespace {

constexpr TypeSpec captionType = type::label;
constexpr TypeSpec legendType = type::small;
constexpr float recordedLabelHeight = 9.45f;
// Out of 255, so the button face is about 82 percent opaque and the dots below it stay faintly
// visible; the lasso fill is about 6 percent.
constexpr juce::uint8 randomizeFillAlpha = 209;
constexpr juce::uint8 lassoFillAlpha = 15;

// The radius runs to the middle of the line: radius 6 with thickness 4 covers 4 to 8 from the
// centre.
void strokeCircle(juce::Graphics& g, juce::Point<float> centre, float radius, float thickness)
{
    g.drawEllipse(juce::Rectangle<float>(2 * radius, 2 * radius).withCentre(centre), thickness);
}

// The lengths alternate between drawn and skipped, so JUCE needs an even number of them. The
// dashed stroke comes back as an outline that already has its thickness, which is why it is filled
// and not stroked.
void strokeDashed(juce::Graphics& g, const juce::Path& path, std::initializer_list<float> dashes, float thickness)
{
    juce::Path dashed;
    juce::PathStrokeType(thickness).createDashedStroke(dashed, path, dashes.begin(), static_cast<int>(dashes.size()));
    g.fillPath(dashed);
}

juce::Font recordedLabelFont()
{
    return makeFont(type::caps).withHeight(recordedLabelHeight);
}

} // namespace

// Keeps references, so the pane, model, camera and hits must all outlive the painter.
MapPainter::MapPainter(juce::Component& pane, LibraryViewModel& model, MapCamera& camera, MapHits& hits)
    : pane(pane), model(model), camera(camera), hits(hits)
{
}

MapPainter::~MapPainter()
{
    shutDown();
}

// Can run twice, first from the pane and then from the destructor: the flag is simply set again
// and resetting an empty pointer does nothing. The flag is shared with the installers, so one that
// runs after the painter has gone can still read it.
void MapPainter::shutDown()
{
    *alive = false;
    feedBuilder.reset();
}

MapDotScene MapPainter::buildScene(const MapLook& look)
{
    return buildMapScene(model, {camera.view(), look.compact, look.colourMode == MapColours::Groups});
}

void MapPainter::paintMap(juce::Graphics& g, const MapLook& look, bool shown)
{
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    // Images are sized in physical pixels and rounded up so that no edge is lost: a pane 301 wide
    // at scale 1.5 gives 452. The minimum of 1 keeps the image size valid for a pane without area.
    const int pw = std::max(1, static_cast<int>(std::ceil(pane.getWidth() * scale)));
    const int ph = std::max(1, static_cast<int>(std::ceil(pane.getHeight() * scale)));
    // The record holds what the view and look contribute to the key. The caption goes in as well
    // because the overlay is baked into the direct cache, and a changed caption must rebuild it.
    const auto record = currentSceneView(camera.view(), scale, look.compact, look.insetBackground, look.colourMode);
    const auto key = mapSceneKey(model, record, mapCaption(model));

    // Exactly 4000 entries still paint directly and 4001 go to the worker. A map that is not shown
    // takes the direct path whatever its size, as it has no dots to draw.
    if (shown && hits.entryCount() > directPaintLimit)
        paintInBackground(g, look, key, scale, pw, ph);
    else
        paintDirect(g, look, shown, key, record, pw, ph);
}

void MapPainter::paintDirect(juce::Graphics& g, const MapLook& look, bool shown, std::uint64_t key,
                             const MapSceneView& record, int pw, int ph)
{
    // Frees the worker's image. With both keys at zero, a later switch to the background path asks
    // for a new one.
    dotsImage = {};
    installedKey = requestedKey = 0;
    // Two levels of cache: the outer key stands for the finished picture, the inner one for
    // background and dots alone. When the outer key changes but the layer key does not, the dot
    // layer is copied and just the overlay is drawn again.
    if (!cacheImage.isValid() || key != cacheKey || cacheImage.getWidth() != pw || cacheImage.getHeight() != ph) {
        const auto scene = shown ? std::optional(buildScene(look)) : std::nullopt;
        const auto layerKey = dotLayerKey(record, scene ? &*scene : nullptr);
        if (!dotLayer.isValid() || layerKey != dotLayerImageKey || dotLayer.getWidth() != pw ||
            dotLayer.getHeight() != ph) {
            dotLayer = juce::Image(juce::Image::ARGB, pw, ph, true);
            juce::Graphics layer(dotLayer);
            // From here on the drawing code works in pane coordinates, while the image has
            // physical pixels.
            layer.addTransform(juce::AffineTransform::scale(record.scale));
            paintBackground(layer, look);
            if (scene)
                paintDots(layer, *scene);
            dotLayerImageKey = layerKey;
        }
        // A juce::Image shares its pixels when assigned. Without a real copy the overlay would be
        // painted into the dot layer and would still be there after the selection moved.
        cacheImage = dotLayer.createCopy();
        if (scene) {
            juce::Graphics layer(cacheImage);
            layer.addTransform(juce::AffineTransform::scale(record.scale));
            paintOverlay(layer, look);
        }
        cacheKey = key;
        // Counts finished pictures, including those that reused the dot layer.
        ++imageBuilds;
    }
    g.drawImage(cacheImage, pane.getLocalBounds().toFloat());
}

void MapPainter::paintInBackground(juce::Graphics& g, const MapLook& look, std::uint64_t key, float scale, int pw,
                                   int ph)
{
    cacheImage = dotLayer = {};
    cacheKey = dotLayerImageKey = 0;
    // Repaints while the worker is busy do not queue the same picture again. Say A is installed, B
    // is requested and the view goes back to A: nothing is sent, B arrives and repaints, and that
    // paint requests A again.
    if (key != installedKey && key != requestedKey)
        requestDots(look, key, scale, pw, ph);
    paintBackground(g, look);
    if (dotsImage.isValid()) {
        const double s = camera.view().scale();
        // The scale the image was rendered for, rebuilt from its stored zoom and pane size. It is
        // zero or less when there was no usable size, and the ratio then falls back to 1 instead
        // of dividing by it.
        const double then = dotsZoom * fittedScale(dotsWidth, dotsHeight);
        const double v = then > 0.0 ? s / then : 1.0;
        // The image's centre goes where its map point lies in the current view, less half the
        // drawn size. With an unmoved centre, a 400 wide pane and the zoom doubled, v is 2 and tx
        // is 200 - 400 = -200, so the picture grows about its middle.
        const double tx = (dotsCentreX - camera.centreX) * s + pane.getWidth() / 2.0 - dotsWidth * v / 2.0;
        const double ty = (dotsCentreY - camera.centreY) * s + pane.getHeight() / 2.0 - dotsHeight * v / 2.0;
        // Images are drawn with the opacity of the current colour, which the background painting
        // may have changed.
        g.setOpacity(1.0f);
        // Dividing by dotsScale turns physical pixels back into pane units.
        g.drawImageTransformed(dotsImage, juce::AffineTransform::scale(static_cast<float>(v / dotsScale))
                                              .translated(static_cast<float>(tx), static_cast<float>(ty)));
    }
    // Drawn from the live view, so the selection and recorded marks are exact even while the dots
    // are still an older image being moved.
    paintOverlay(g, look);
}

void MapPainter::requestDots(const MapLook& look, std::uint64_t key, float scale, int pw, int ph)
{
    if (!feedBuilder)
        feedBuilder = std::make_unique<LibraryFeedBuilder>(
            [](std::function<void()> closure) { juce::MessageManager::callAsync(std::move(closure)); });

    // Built here on the message thread. The worker reads this constant snapshot and never touches
    // the model or camera.
    auto scene = std::make_shared<const MapDotScene>(buildScene(look));
    requestedKey = key;
    const auto shown = camera.view();
    // The pane owns this painter, so while the pane lives so does `this`.
    feedBuilder->submit(reinterpret_cast<LibraryFeedBuilder::Key>(&pane),
                        [scene, shown, scale, key, pw, ph, alive = alive, painter = this,
                         self = juce::Component::SafePointer<juce::Component>(&pane)]() -> LibraryFeedBuilder::Installer {
                            // A software image keeps its pixels in plain memory, so the worker
                            // does not draw through the platform's own image type. It starts
                            // transparent and gets dots only, as paintBackground draws the frame
                            // below it at its fixed place.
                            juce::Image image(juce::Image::ARGB, pw, ph, true, juce::SoftwareImageType());
                            {
                                juce::Graphics layer(image);
                                layer.addTransform(juce::AffineTransform::scale(scale));
                                paintDots(layer, *scene);
                            }
                            return [image, shown, scale, key, alive, painter, self]() mutable {
                                // Must come before the painter is touched: the raw pointer may
                                // already dangle when this runs, but the shared flag and the safe
                                // pointer can still be asked.
                                if (!*alive || self == nullptr)
                                    return;
                                auto& p = *painter;
                                p.dotsImage = std::move(image);
                                p.dotsWidth = shown.width;
                                p.dotsHeight = shown.height;
                                p.dotsZoom = shown.zoom;
                                p.dotsCentreX = shown.centreX;
                                p.dotsCentreY = shown.centreY;
                                p.dotsScale = scale;
                                p.installedKey = key;
                                // If another key was requested in the meantime, it stays marked as
                                // pending.
                                if (p.requestedKey == key)
                                    p.requestedKey = 0;
                                ++p.imageBuilds;
                                self->repaint();
                            };
                        });
}

void MapPainter::paintBackground(juce::Graphics& g, const MapLook& look)
{
    fillAndStrokeThemed(g, pane.getLocalBounds().toFloat(),
                        look.insetBackground ? Theme::cornerRadius : Theme::cardRadius, ThemeColour::plot,
                        ThemeColour::outline);
}

void MapPainter::paintOverlay(juce::Graphics& g, const MapLook& look)
{
    const auto current = camera.view();
    const float radius = dotRadius(look.compact);
    const int width = pane.getWidth(), height = pane.getHeight();

    // One community dot with a map point is enough for the legend, so the loop stops at the first.
    // Its lane gives the sample colour.
    for (const auto packed : model.communityDots()) {
        const auto* entry = model.communityEntryAt(packed);
        if (entry == nullptr || !entry->hasMapPoint)
            continue;
        const int lane = LibraryRowRef::unpack(packed).lane;
        // The legend follows the lane colour in heatmap mode, and in group mode when the theme is
        // colour safe. Otherwise it takes the group's ramp colour, adjusted for contrast with the
        // plot.
        const bool laneColours = look.colourMode != MapColours::Groups || Theme::instance().isColourSafe();
        paintLegend(g, look,
                    laneColours ? Theme::instance().laneColour(lane)
                                : ensureContrast(groupRampColour(mapGroupOf(lane), 1.0),
                                                 themeColour(ThemeColour::plot), 2.0));
        break;
    }

    // The lane is looked up only after the entry is known to exist. A selected entry that the
    // filters hide gets no ring.
    if (const auto* selected = model.currentEntry();
        selected && selected->hasMapPoint && model.passesFilters(*selected, model.rowAt(model.current.cursor).lane)) {
        const auto at = current.toPane(selected->mapX, selected->mapY).toFloat();
        g.setColour(themeColour(ThemeColour::plot));
        // The wide ring in the plot colour lies under the narrow one and sets it off from nearby
        // dots. With a dot radius of 3 it covers 4 to 8, and the second covers 5 to 7.
        strokeCircle(g, at, 2 * radius, 4.0f);
        g.setColour(themeColour(ThemeColour::info));
        strokeCircle(g, at, 2 * radius, 2.0f);
    }

    if (const auto recorded = recordedPointOf(model)) {
        const auto at = current.toPane(recorded->x, recorded->y).toFloat();
        g.setColour(themeColour(ThemeColour::textStrong));
        g.fillEllipse(juce::Rectangle<float>(2 * radius, 2 * radius).withCentre(at));
        juce::Path ring;
        ring.addEllipse(juce::Rectangle<float>(2 * (radius + 7), 2 * (radius + 7)).withCentre(at));
        g.setColour(themeColour(ThemeColour::textStrong, 128));
        strokeDashed(g, ring, {3.0f, 3.0f}, 1.0f);

        const auto text = core::utf8(model.recordedLabel());
        const auto font = recordedLabelFont();
        // Joins the bounds of the visible children for the label's placement. Hidden buttons do
        // not count, and with none visible the rectangle stays empty.
        juce::Rectangle<int> buttons;
        for (const auto* child : pane.getChildren())
            if (child->isVisible())
                buttons = buttons.isEmpty() ? child->getBounds() : buttons.getUnion(child->getBounds());
        const auto box = recordedLabelBox(at, width, height, textWidthCeil(text, font), buttons.toFloat());
        if (width > 0 && height > 0) {
            fillAndStrokeThemed(g, box, std::min(9.0f, Theme::smallRadius), ThemeColour::plot, ThemeColour::outline);
            g.setColour(themeColour(ThemeColour::textStrong));
            g.setFont(font);
            g.drawText(text, box.withTrimmedLeft(9.0f).withWidth(box.getWidth() - 18.0f),
                       juce::Justification::centredLeft, false);
        }
    }

    if (!look.compact)
        paintText(g, core::utf8(mapCaption(model)), captionType, ThemeColour::textMuted,
                  {14, height - 34, width - 134, 20});
}

void MapPainter::paintLegend(juce::Graphics& g, const MapLook& look, juce::Colour colour)
{
    const auto font = makeFont(legendType);
    const juce::String mine = "Your library", theirs = "Community";
    const int w1 = textWidthCeil(mine, font), w2 = textWidthCeil(theirs, font);
    const auto box = legendBox(pane.getWidth(), pane.getHeight(), look.compact, w1, w2);
    // Without a box from legendBox, no part of the legend is drawn.
    if (!box)
        return;
    const float r = dotRadius(look.compact), d = 2 * r, middle = box->getCentreY();
    fillAndStrokeThemed(g, *box, std::min(9.0f, Theme::smallRadius), ThemeColour::plot, ThemeColour::outline);

    const float dotX = box->getX() + 9;
    g.setColour(colour);
    // Positions build up from left to right. With the box at 100, r 3 and w1 60, the dot starts at
    // 109, the first text at 121, the ring at 193 and the second text at 205.
    g.fillEllipse(dotX, middle - r, d, d);
    const float mineX = dotX + d + 6;
    const float ringSlot = mineX + w1 + 12;
    g.setColour(colour);
    // Half the line width is taken off the radius, so the ring's outer edge matches the filled
    // dot: 3 - 0.75 + 0.75 = 3.
    strokeCircle(g, {ringSlot + r, middle}, r - 0.75f, 1.5f);
    const float theirsX = ringSlot + d + 6;

    g.setFont(font);
    g.setColour(themeColour(ThemeColour::textMuted));
    g.drawText(mine, juce::Rectangle<float>(mineX, box->getY(), static_cast<float>(w1 + 1), box->getHeight()),
               juce::Justification::centredLeft, false);
    g.drawText(theirs, juce::Rectangle<float>(theirsX, box->getY(), static_cast<float>(w2 + 1), box->getHeight()),
               juce::Justification::centredLeft, false);
}

// Layers go from bottom to top: the button, the hover card, then the lasso, which covers both.
void MapPainter::paintControls(juce::Graphics& g, const MapControls& controls)
{
    if (controls.randomizeShown) {
        const auto button = randomizeRect(pane.getWidth(), pane.getHeight()).toFloat();
        const float radius = std::min(12.0f, Theme::pillRadius);
        const bool hovered = controls.randomizeHovered;
        g.setColour(themeColour(ThemeColour::plot, randomizeFillAlpha));
        g.fillRoundedRectangle(button, radius);
        g.setColour(themeColour(hovered ? ThemeColour::accent : ThemeColour::outline));
        // The half-pixel shift centres the one-pixel line on pixels at scale 1, which keeps it
        // sharp.
        g.drawRoundedRectangle(button.translated(0.5f, 0.5f).withSize(95.0f, 23.0f), radius, 1.0f);
        paintText(g, "RANDOMIZE", captionType, hovered ? ThemeColour::accent : ThemeColour::textMuted,
                  button.toNearestInt(), juce::Justification::centred);
    }

    paintHoverCard(g, controls.card);

    if (controls.lasso) {
        const auto area = *controls.lasso;
        g.setColour(themeColour(ThemeColour::accent, lassoFillAlpha));
        g.fillRect(area);
        juce::Path outline;
        outline.addRectangle(area);
        g.setColour(themeColour(ThemeColour::accent));
        strokeDashed(g, outline, {4.0f, 3.0f}, 1.0f);
    }
}

} // namespace bt6::ui::library
