/*
 * Each paint reduces the view, the palette and the model's state to one 64-bit key, which decides
 * whether a stored picture still holds. Up to directPaintLimit entries, paintDirect keeps two
 * images: the dot layer, and a copy of it with the overlay on top. Above the limit,
 * paintInBackground has a worker draw the dots, places the last installed image under the present
 * view and paints background and overlay live. Each path clears the other's images and keys, so a
 * pane that crosses the limit starts afresh. Hover card, lasso and randomize button stay out of
 * both caches and change without a rebuild.
 */
#include "ui/library/feed/LibraryFeedBuilder.h"
#include "ui/library/map/MapPane.h"
#include "ui/library/model/LibraryViewModel.h"
#include "ui/widgets/theme/Paint.h"

#include "core/Utf8.h"

#include <cmath>

// What the similarity map draws: background, dots (directly through a cached image, or from a worker), overlay and
// the live controls.
namespace bt6::ui::library {
namespace {

constexpr TypeSpec captionType{12.0f, 700, 1.9f};
constexpr TypeSpec legendType{10.5f, 400, 0.0f};
constexpr float recordedLabelHeight = 9.45f;
// Out of 255, so about 82 percent: dots beneath the button still show faintly.
constexpr juce::uint8 randomizeFillAlpha = 209;
constexpr juce::uint8 lassoFillAlpha = 15;

// The line is centred on the radius, so half its thickness falls outside it. Callers allow for
// that where the outer edge has to match a dot.
void strokeCircle(juce::Graphics& g, juce::Point<float> centre, float radius, float thickness)
{
    g.drawEllipse(juce::Rectangle<float>(2 * radius, 2 * radius).withCentre(centre), thickness);
}

// Drawn and skipped lengths alternate, so the list needs an even count, such as {3, 3}.
// createDashedStroke yields the outlines of the dashes, which is why the result is filled and not
// stroked.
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

MapDotScene MapPane::buildScene()
{
    return buildMapScene(model, {view(), compact, colourMode == ColourMode::Groups});
}

void MapPane::paint(juce::Graphics& g)
{
    // Fits before the view is read below, so that the key and the picture describe the fitted
    // view. Without bounds the fit stays pending and a later paint tries again.
    if (mapShown() && pristine && fitPending && getWidth() > 0 && getHeight() > 0)
        if (const auto bounds = dataBounds()) {
            fitPending = false;
            setFitRect(*bounds);
        }

    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    // Rounded up so that a fractional last pixel is covered: 301 units at a scale of 1.5 make
    // 451.5, hence 452 pixels. The floor of 1 keeps a pane without size from asking for an empty
    // image.
    const int pw = std::max(1, static_cast<int>(std::ceil(getWidth() * scale)));
    const int ph = std::max(1, static_cast<int>(std::ceil(getHeight() * scale)));
    const auto record =
        currentSceneView(view(), scale, compact, insetBackground, static_cast<std::int32_t>(colourMode));
    // Must cover everything the cached picture shows; state left out of it would keep an old image
    // on the screen.
    const auto key = mapSceneKey(model, record, mapCaption(model));

    if (mapShown() && entryCount() > directPaintLimit)
        paintInBackground(g, key, scale, pw, ph);
    else
        paintDirect(g, key, record, pw, ph);
    if (mapShown())
        paintControls(g);
}

// Two keys guard the two images. Moving the selection changes key, but while the dots are ranked
// layerKey stays the same, so the dot layer is reused and just the overlay is drawn again. A pan
// or zoom changes both.
void MapPane::paintDirect(juce::Graphics& g, std::uint64_t key, const MapSceneView& record, int pw, int ph)
{
    // Drops the worker's image. With both keys at 0, the next paint above the limit requests its
    // dots again.
    dotsImage = {};
    installedKey = requestedKey = 0;
    if (!cacheImage.isValid() || key != cacheKey || cacheImage.getWidth() != pw || cacheImage.getHeight() != ph) {
        // A map that is not shown still gets its background; without a scene neither dots nor
        // overlay are drawn.
        const auto scene = mapShown() ? std::optional(buildScene()) : std::nullopt;
        const auto layerKey = dotLayerKey(record, scene ? &*scene : nullptr);
        if (!dotLayer.isValid() || layerKey != dotLayerImageKey || dotLayer.getWidth() != pw ||
            dotLayer.getHeight() != ph) {
            dotLayer = juce::Image(juce::Image::ARGB, pw, ph, true);
            juce::Graphics layer(dotLayer);
            // The paint methods work in pane units, while the image holds physical pixels.
            layer.addTransform(juce::AffineTransform::scale(record.scale));
            paintBackground(layer);
            if (scene)
                paintDots(layer, *scene);
            dotLayerImageKey = layerKey;
        }
        // A juce::Image is a handle to shared pixels, so a plain assignment would let the overlay
        // draw into the dot layer that is kept for the next rebuild.
        cacheImage = dotLayer.createCopy();
        if (scene) {
            juce::Graphics layer(cacheImage);
            layer.addTransform(juce::AffineTransform::scale(record.scale));
            paintOverlay(layer);
        }
        cacheKey = key;
        ++imageBuilds;
    }
    g.drawImage(cacheImage, getLocalBounds().toFloat());
}

// The dots may lag behind the view: until the image for this key is installed, the previous one is
// moved and scaled to fit, so panning and zooming respond at once. The overlay is exact in each
// frame.
void MapPane::paintInBackground(juce::Graphics& g, std::uint64_t key, float scale, int pw, int ph)
{
    cacheImage = dotLayer = {};
    cacheKey = dotLayerImageKey = 0;
    // Asks once per key: repaints do not request a picture again that is installed or already on
    // its way.
    if (key != installedKey && key != requestedKey)
        requestDots(key, scale, pw, ph);
    paintBackground(g);
    if (dotsImage.isValid()) {
        const double s = view().scale();
        // The scale the image was drawn with, worked out from its stored size and zoom. Drawn at
        // 200 and shown at 300, v is 1.5; a 400 wide pane with an unchanged centre then gets tx =
        // 0 + 200 - 300 = -100, so the enlarged image overhangs both sides equally.
        const double then = dotsZoom * fittedScale(dotsWidth, dotsHeight);
        const double v = then > 0.0 ? s / then : 1.0;
        const double tx = (dotsCentreX - centreX) * s + getWidth() / 2.0 - dotsWidth * v / 2.0;
        const double ty = (dotsCentreY - centreY) * s + getHeight() / 2.0 - dotsHeight * v / 2.0;
        g.setOpacity(1.0f);
        // The image has dotsScale pixels per pane unit, which is divided out here: a v of 1.5 with
        // a dotsScale of 2 draws it at 0.75.
        g.drawImageTransformed(dotsImage, juce::AffineTransform::scale(static_cast<float>(v / dotsScale))
                                              .translated(static_cast<float>(tx), static_cast<float>(ty)));
    }
    paintOverlay(g);
}

// Takes the snapshot on the message thread and hands the worker copies. The job reads neither the
// model nor the pane's members; the installer it returns is what changes the pane.
void MapPane::requestDots(std::uint64_t key, float scale, int pw, int ph)
{
    // Created on the first request. The callback passes closures on to the message thread, where
    // the pane may be changed.
    if (!feedBuilder)
        feedBuilder = std::make_unique<LibraryFeedBuilder>(
            [](std::function<void()> closure) { juce::MessageManager::callAsync(std::move(closure)); });

    auto scene = std::make_shared<const MapDotScene>(buildScene());
    requestedKey = key;
    const auto shown = view();
    feedBuilder->submit(reinterpret_cast<LibraryFeedBuilder::Key>(this),
                        [scene, shown, scale, key, pw, ph, alive = alive,
                         self = juce::Component::SafePointer<MapPane>(this)]() -> LibraryFeedBuilder::Installer {
                            // Software pixels need no native graphics context, so they can be
                            // drawn into off the message thread.
                            juce::Image image(juce::Image::ARGB, pw, ph, true, juce::SoftwareImageType());
                            {
                                juce::Graphics layer(image);
                                layer.addTransform(juce::AffineTransform::scale(scale));
                                paintDots(layer, *scene);
                            }
                            return [image, shown, scale, key, alive, self]() mutable {
                                // The pane may be gone by the time this runs, so both guards come
                                // before the first access to a member.
                                if (!*alive || self == nullptr)
                                    return;
                                auto& pane = *self;
                                pane.dotsImage = std::move(image);
                                // The view is kept with the image, so that paintInBackground can
                                // place it under whatever view is current by then.
                                pane.dotsWidth = shown.width;
                                pane.dotsHeight = shown.height;
                                pane.dotsZoom = shown.zoom;
                                pane.dotsCentreX = shown.centreX;
                                pane.dotsCentreY = shown.centreY;
                                pane.dotsScale = scale;
                                pane.installedKey = key;
                                // An older job may land while a newer one is awaited. If A arrives
                                // after B was requested, requestedKey stays B and the next paint
                                // does not ask for B twice.
                                if (pane.requestedKey == key)
                                    pane.requestedKey = 0;
                                ++pane.imageBuilds;
                                pane.repaint();
                            };
                        });
}

void MapPane::paintBackground(juce::Graphics& g)
{
    fillAndStrokeThemed(g, getLocalBounds().toFloat(), insetBackground ? Theme::cornerRadius : Theme::cardRadius,
                        ThemeColour::plot, ThemeColour::outline);
}

// Later items cover earlier ones where they meet: legend, selection, recorded point, caption. The
// direct path bakes this into cacheImage, so whatever is read from the model here has to be part
// of mapSceneKey.
void MapPane::paintOverlay(juce::Graphics& g)
{
    const auto current = view();
    const float radius = dotRadius(compact);

    // Looks for the first community dot with a map point and colours the legend after its lane. If
    // there is none, no legend is drawn.
    for (const auto packed : model.communityDots()) {
        const auto* entry = model.communityEntryAt(packed);
        if (entry == nullptr || !entry->hasMapPoint)
            continue;
        const int lane = LibraryRowRef::unpack(packed).lane;
        const bool laneColours = colourMode != ColourMode::Groups || Theme::instance().isColourSafe();
        paintLegend(g, laneColours ? Theme::instance().laneColour(lane)
                                   : ensureContrast(groupRampColour(mapGroupOf(lane), 1.0),
                                                    themeColour(ThemeColour::plot), 2.0));
        break;
    }

    // A selection that the filters hide has no dot, so it gets no ring either.
    if (const auto* selected = model.currentEntry();
        selected && selected->hasMapPoint && model.passesFilters(*selected, model.rowAt(model.current.cursor).lane)) {
        const auto at = current.toPane(selected->mapX, selected->mapY).toFloat();
        g.setColour(themeColour(ThemeColour::plot));
        // The 2 unit ring drawn next covers the middle of this 4 unit one, leaving a halo of 1
        // unit on either side that sets it off from nearby dots.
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

        const auto text = utf8(model.recordedLabel());
        const auto font = recordedLabelFont();
        const auto box = recordedLabelBox(at, getWidth(), getHeight(), textWidthCeil(text, font));
        if (getWidth() > 0 && getHeight() > 0) {
            fillAndStrokeThemed(g, box, std::min(9.0f, Theme::smallRadius), ThemeColour::plot, ThemeColour::outline);
            g.setColour(themeColour(ThemeColour::textStrong));
            g.setFont(font);
            // Nine units of padding on each side: the left edge moves by 9 and the width shrinks
            // by 18.
            g.drawText(text, box.withTrimmedLeft(9.0f).withWidth(box.getWidth() - 18.0f),
                       juce::Justification::centredLeft, false);
        }
    }

    if (!compact)
        paintText(g, utf8(mapCaption(model)), captionType, ThemeColour::textMuted,
                  {14, getHeight() - 34, getWidth() - 134, 20});
}

// Lays out dot, text, ring and text from left to right. With r = 4, w1 = 60 and a box at x = 0,
// the dot starts at 9, the first text at 23, the ring at 95 and the second text at 109.
void MapPane::paintLegend(juce::Graphics& g, juce::Colour colour)
{
    const auto font = makeFont(legendType);
    const juce::String mine = "Your library", theirs = "Community";
    const int w1 = textWidthCeil(mine, font), w2 = textWidthCeil(theirs, font);
    const auto box = legendBox(getWidth(), getHeight(), compact, w1, w2);
    if (!box)
        return;
    const float r = dotRadius(compact), d = 2 * r, middle = box->getCentreY();
    fillAndStrokeThemed(g, *box, std::min(9.0f, Theme::smallRadius), ThemeColour::plot, ThemeColour::outline);

    const float dotX = box->getX() + 9;
    g.setColour(colour);
    g.fillEllipse(dotX, middle - r, d, d);
    const float mineX = dotX + d + 6;
    const float ringSlot = mineX + w1 + 12;
    g.setColour(colour);
    // Half of the 1.5 line is 0.75, so the ring's outer edge has the same radius as the filled
    // dot.
    strokeCircle(g, {ringSlot + r, middle}, r - 0.75f, 1.5f);
    const float theirsX = ringSlot + d + 6;

    g.setFont(font);
    g.setColour(themeColour(ThemeColour::textMuted));
    g.drawText(mine, juce::Rectangle<float>(mineX, box->getY(), static_cast<float>(w1 + 1), box->getHeight()),
               juce::Justification::centredLeft, false);
    g.drawText(theirs, juce::Rectangle<float>(theirsX, box->getY(), static_cast<float>(w2 + 1), box->getHeight()),
               juce::Justification::centredLeft, false);
}

void MapPane::paintControls(juce::Graphics& g)
{
    if (randomizeShown) {
        const auto button = randomizeRect(getWidth(), getHeight()).toFloat();
        const float radius = std::min(12.0f, Theme::pillRadius);
        g.setColour(themeColour(ThemeColour::plot, randomizeFillAlpha));
        g.fillRoundedRectangle(button, radius);
        g.setColour(themeColour(randomizeHovered ? ThemeColour::accent : ThemeColour::outline));
        // The half unit shift puts the edges of the 1 unit line on whole units: its middle runs
        // from 0.5 to 95.5, so it covers 0 to 96.
        g.drawRoundedRectangle(button.translated(0.5f, 0.5f).withSize(95.0f, 23.0f), radius, 1.0f);
        paintText(g, "RANDOMIZE", captionType, randomizeHovered ? ThemeColour::accent : ThemeColour::textMuted,
                  button.toNearestInt(), juce::Justification::centred);
    }

    paintHoverCard(g, hoverCard());

    if (lassoActive) {
        // The constructor from two corners sorts the coordinates, so a lasso dragged upwards or to
        // the left works as well.
        const auto area = juce::Rectangle<float>(lassoStart, lassoEnd);
        g.setColour(themeColour(ThemeColour::accent, lassoFillAlpha));
        g.fillRect(area);
        juce::Path outline;
        outline.addRectangle(area);
        g.setColour(themeColour(ThemeColour::accent));
        strokeDashed(g, outline, {4.0f, 3.0f}, 1.0f);
    }
}

} // namespace bt6::ui::library
