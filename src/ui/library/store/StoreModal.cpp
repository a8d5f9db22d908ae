/*
 * Shows the detail card of one store offer: it paints the art, texts and buttons itself and keeps
 * just the slider, pill and corner buttons as child components. Painting, hit testing and child
 * placement take their rectangles from one layout function. What is shown comes from the shared
 * model, which has to outlive the modal; the modal's own state is the audition marker and the
 * hover flag. Clicks start a preview, a load or a purchase through the model, and the
 * visualisation clock's ticks move the marker and drive a running purchase. Closing updates the
 * model first and then tells the owner.
 */
#include "ui/library/store/StoreModal.h"

#include "core/Lane.h"
#include "core/Utf8.h"
#include "ui/widgets/theme/Icons.h"
#include "ui/widgets/theme/Paint.h"

namespace bt6::ui::library {
namespace {

using C = ThemeColour;

constexpr TypeSpec buttonType = type::button;
constexpr TypeSpec labelType = type::label;
constexpr TypeSpec nameType{16.0f * 1.3846154f, 700, 1.0f};
constexpr TypeSpec publisherType = type::bodySmall;
constexpr TypeSpec termsType = type::small;
constexpr TypeSpec initialsType = type::display;
constexpr TypeSpec artPublisherType = type::capsWide;
constexpr TypeSpec playType = type::headline;
constexpr int margin = 18, artSide = 224, buttonHeight = 34, gap = 8;
constexpr const char* termsText = "Instant download \xc2\xb7 Lifetime license \xc2\xb7 30-day refund";

int buttonWidth(const juce::String& text)
{
    // The text is centred, so the 28 px give 14 on either side.
    return textWidthCeil(text, buttonType) + 28;
}

bool isCymbalLane(int lane)
{
    return lane == core::Lane::Hat || lane == core::Lane::Ride || lane == core::Lane::Crash;
}

float controlRadius(juce::Rectangle<float> shape, float most)
{
    return std::min(most, cornerRadiusFor(shape));
}

} // namespace

StoreModalLayout layOutStoreModal(int w, int h, const juce::String& storeText)
{
    StoreModalLayout l;
    l.art = {margin, margin, artSide, artSide};
    l.qubLabel = {margin, 248, artSide, 18};
    // The text column starts at 260 and ends at w - 112, 18 px before the favourite button's place
    // at w - 94.
    l.subtitle = {260, 18, w - 372, 18};
    l.name = {260, 38, w - 372, 30};
    l.publisher = {260, 68, w - 372, 20};
    // From here down, positions are measured from the bottom edge, so the short form of the modal
    // moves this whole block up and leaves the art and titles where they are.
    l.strip = {margin, h - 118, w - 2 * margin, 28};
    l.separator = {margin, h - 80, w - 2 * margin, 1};
    l.terms = {margin, h - 74, textWidthCeil(core::utf8(termsText), termsType), 56};
    l.pill = {l.terms.getRight() + gap, h - 58, 84, 24};
    // Reserving room for the longest progress text keeps the button, and all that is placed to its
    // left, from shifting while the percentage gains digits.
    const int storeWidth = std::max(buttonWidth(storeText), buttonWidth("DOWNLOADING 100%"));
    l.store = {w - storeWidth - margin, h - 63, storeWidth, buttonHeight};
    const int loadWidth = buttonWidth("LOAD QUB");
    // The buttons are chained leftwards from the store button. The load button's place is reserved
    // even when the entry is not installed and the button is not painted, so the audition button
    // does not move once it is.
    l.load = {l.store.getX() - gap - loadWidth, h - 63, loadWidth, buttonHeight};
    const int auditionWidth = buttonWidth(core::utf8("AUDITION \xe2\x96\xb6"));
    l.audition = {l.load.getX() - gap - auditionWidth, h - 63, auditionWidth, buttonHeight};
    l.level = {l.audition.getX() - 56, h - 53, 48, 14};
    l.favourite = {w - 94, 14, 34, 34};
    l.close = {w - 52, 14, 34, 34};
    return l;
}

StoreModal::StoreModal(LibraryViewModel& libraryModel, viz::B6VizService* clock) : model(libraryModel), ticker(clock)
{
    setTitle("Store detail");
    setName("Store modal");
    closeButton.onClick = [this] { close(); };
    // What a favourite of a store offer means is not settled, so the button stays out of sight.
    addChildComponent(favouriteButton);
    addAndMakeVisible(closeButton);
    setSize(width, height);
    previewLevel.setRange(0.0, 1.0);
    previewLevel.setValue(0.75, juce::dontSendNotification);
    previewLevel.onValueChange = [this] {
        if (onPreviewLevel)
            onPreviewLevel(static_cast<float>(previewLevel.getValue()));
    };
    addAndMakeVisible(previewLevel);
    addChildComponent(offlinePill);
    offlinePill.setVisible(!model.store.online);
    // The clock may be null; then no ticks arrive, the marker stays at its first step and a
    // purchase is not pumped from here. A registered client has to be removed again in the
    // destructor, or the clock would call a dead object.
    if (ticker != nullptr)
        ticker->addClient(this);
}

StoreModal::~StoreModal()
{
    if (ticker != nullptr)
        ticker->removeClient(this);
}

void StoreModal::parentHierarchyChanged()
{
    // Runs when the modal is added to or removed from a parent. With no parent, or one that has no
    // height yet, the full height is used; the short one needs a parent height from 1 up to just
    // below the limit.
    const auto* parent = getParentComponent();
    const int parentHeight = parent != nullptr ? parent->getHeight() : 0;
    setSize(width, parentHeight >= 1 && parentHeight < shortParentBelow ? shortHeight : height);
}

void StoreModal::resized()
{
    const auto layout = layOutStoreModal(getWidth(), getHeight(), model.storeButtonText());
    previewLevel.setBounds(layout.level);
    offlinePill.setBounds(layout.pill);
    favouriteButton.setBounds(layout.favourite);
    closeButton.setBounds(layout.close);
}

// The one test of whether there is an offer to show: the store must be open and the model's entry
// must exist and be store-only. Painting, auditioning, loading and buying all go through it, so
// callers have to expect null.
const QubEntry* StoreModal::shownEntry() const
{
    const auto* entry = model.storeEntry();
    return model.store.open && entry != nullptr && entry->storeOnly ? entry : nullptr;
}

void StoreModal::paint(juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    fillAndStrokeThemed(g, bounds, Theme::cardRadius, C::popup, C::outline);
    const auto* entry = shownEntry();
    // Without an entry just the empty card is painted, since everything below reads from the
    // entry.
    if (entry == nullptr)
        return;
    const auto layout = layOutStoreModal(getWidth(), getHeight(), model.storeButtonText());

    const auto frame = layout.art.toFloat();
    const float artRadius = std::min(112.0f, Theme::cornerRadius);
    fillAndStrokeThemed(g, frame, artRadius, C::raised, C::divider);
    {
        // The clip lasts for this block, so the texts painted later are not cut off by the art's
        // shape. Its 1 px inset leaves the frame's outline visible around the art.
        juce::Graphics::ScopedSaveState clip(g);
        juce::Path rounded;
        rounded.addRoundedRectangle(frame.reduced(1.0f), artRadius - 1.0f);
        g.reduceClipRegion(rounded);
        paintArt(g, frame, *entry);
    }
    paintText(g, "QUB 6", labelType, C::textMuted, layout.qubLabel, juce::Justification::centred);
    paintText(g, juce::String::fromUTF8(entry->summary.c_str()), labelType, C::textMuted, layout.subtitle);
    paintText(g, juce::String::fromUTF8(entry->name.c_str()), nameType, C::textStrong, layout.name,
              juce::Justification::centredLeft, Overflow::Ellipsis);
    if (!entry->publisher.empty())
        paintText(g, "by " + juce::String::fromUTF8(entry->publisher.c_str()), publisherType, C::textMuted,
                  layout.publisher);

    const auto strip = layout.strip.toFloat();
    fillAndStrokeThemed(g, strip, std::min(14.0f, Theme::cornerRadius), C::plot, C::outline);
    // A step of -1 means no audition is running. The product is formed before the integer
    // division, so the marker advances over the whole strip instead of losing the remainder at
    // each step.
    if (auditionStep >= 0) {
        g.setColour(accentColour(model.store.lane));
        g.fillRect(juce::Rectangle<float>(
            static_cast<float>(margin + auditionStep * (getWidth() - 2 * margin) / auditionSteps), strip.getY(), 2.0f,
            28.0f));
    }
    g.setColour(themeColour(C::divider));
    g.fillRect(layout.separator);
    paintText(g, core::utf8(termsText), termsType, C::textMuted, layout.terms);
    offlinePill.setVisible(!model.store.online);
    paintButtons(g, layout, *entry);
}

void StoreModal::paintButtons(juce::Graphics& g, const StoreModalLayout& layout, const QubEntry& entry) const
{
    const auto outlined = [&](juce::Rectangle<int> area, const juce::String& text) {
        const auto shape = area.toFloat();
        fillAndStrokeThemed(g, shape, controlRadius(shape, Theme::cornerRadius), C::raised, C::outline);
        paintText(g, text, buttonType, C::textStrong, area, juce::Justification::centred);
    };
    outlined(layout.audition, core::utf8("AUDITION \xe2\x96\xb6"));
    // mouseDown tests the same installed flag, so the button reacts just when it is painted.
    if (entry.installed)
        outlined(layout.load, "LOAD QUB");

    const auto shape = layout.store.toFloat();
    const float radius = controlRadius(shape, Theme::cornerRadius);
    const auto text = juce::String::fromUTF8(model.storeButtonText().c_str());
    auto textColour = C::textOnAccent;
    switch (model.store.state) {
    case StorePurchase::offer:
        // Offline the offer is dimmed to 35 percent, matching buy(), which then does nothing.
        g.setColour(themeColour(C::accent).withMultipliedAlpha(model.store.online ? 1.0f : 0.35f));
        g.fillRoundedRectangle(shape, radius);
        break;
    case StorePurchase::installed:
        g.setColour(themeColour(C::positive).withAlpha(0.12f));
        g.fillRoundedRectangle(shape, radius);
        g.setColour(themeColour(C::positive).withAlpha(0.4f));
        g.drawRoundedRectangle(shape.reduced(0.5f), radius, 1.0f);
        textColour = C::positive;
        break;
    // Covers the states of a running purchase; the progress fill is added for a download alone.
    default:
        g.setColour(themeColour(C::raised));
        g.fillRoundedRectangle(shape, radius);
        if (model.store.state == StorePurchase::downloading) {
            juce::Graphics::ScopedSaveState clip(g);
            // The fill is the full button shape seen through a narrower clip, so its left corners
            // stay round at any percentage. At 40 percent a 150 px button shows 60 px of it. The
            // clamp keeps a percentage outside 0 to 100 within the button.
            g.reduceClipRegion(
                shape.withWidth(shape.getWidth() * std::clamp(model.store.percent, 0, 100) / 100.0f).toNearestInt());
            g.setColour(themeColour(C::accent).withAlpha(0.4f));
            g.fillRoundedRectangle(shape, radius);
        }
        textColour = model.store.state == StorePurchase::purchasing ? C::text : C::textStrong;
        break;
    }
    paintText(g, text, buttonType, textColour, layout.store, juce::Justification::centred);
}

void StoreModal::paintArt(juce::Graphics& g, juce::Rectangle<float> r, const QubEntry& entry) const
{
    const int lane = model.store.lane;
    // The light end colour needs a bright background and a theme that is not the colour-safe one.
    const bool light = !Theme::instance().isColourSafe() && themeColour(C::background).getPerceivedBrightness() > 0.5f;
    const auto end = juce::Colour(light ? 0xFFE3E1DCu : 0xFF050C19u);
    const auto start = accentColour(lane).interpolatedWith(themeColour(C::textOnAccent), 0.45f);
    g.setGradientFill(juce::ColourGradient(start, r.getX(), r.getY(), end, r.getX() + 0.82f * r.getWidth(),
                                           r.getY() + 0.82f * r.getHeight(), false));
    g.fillRect(r);

    const auto name = juce::String::fromUTF8(entry.name.c_str());
    // "Deep Kick" gives "DE"; an empty name falls back to "Q6".
    const auto initials = name.isEmpty() ? juce::String("Q6") : name.substring(0, 2).toUpperCase();
    g.setColour(themeColour(C::textStrong, 26));
    g.setFont(makeFont(initialsType).withHeight(0.52678573f * r.getHeight()));
    g.drawText(initials, r, juce::Justification::centred, false);

    // The glyph is drawn in a square of 100 by 100 units centred on the art. For the 224 px art
    // the side is 126 px, so one unit is 1.26 px and x = 10 lies 12.6 px from the square's left
    // edge.
    const float side = 0.5625f * r.getHeight();
    const auto square = r.withSizeKeepingCentre(side, side);
    const auto at = [&](float x, float y) { return square.getPosition() + juce::Point(x, y) * (side / 100.0f); };
    const auto ellipse = [&](float x, float y, float w, float h, juce::Path& path) {
        path.addEllipse(juce::Rectangle(at(x, y), at(x + w, y + h)));
    };
    const auto line = [&](float x1, float y1, float x2, float y2, juce::Path& path) {
        path.startNewSubPath(at(x1, y1));
        path.lineTo(at(x2, y2));
    };
    juce::Path glyph;
    if (isCymbalLane(lane)) {
        ellipse(10, 37, 80, 26, glyph);
        ellipse(40, 42.5f, 20, 8, glyph);
        line(50, 42.5f, 50, 30, glyph);
    } else {
        ellipse(15, 20, 70, 24, glyph);
        line(15, 32, 15, 66, glyph);
        line(85, 32, 85, 66, glyph);
        const auto centre = at(50, 66);
        // JUCE measures these angles clockwise from the top, so the arc runs from the right
        // through the bottom to the left and joins the lower ends of the two side lines. Starting
        // a new sub-path avoids a stray line from the last side line to the arc.
        glyph.addCentredArc(centre.x, centre.y, 35 * side / 100.0f, 12 * side / 100.0f, 0.0f,
                            juce::MathConstants<float>::halfPi, juce::MathConstants<float>::halfPi * 3.0f, true);
        for (const auto& [x, y1, y2] : {std::tuple{26.0f, 41.5f, 50.0f},
                                        {50.0f, 44.0f, 52.5f},
                                        {74.0f, 41.5f, 50.0f},
                                        {36.0f, 43.5f, 52.0f},
                                        {64.0f, 43.5f, 52.0f}})
            line(x, y1, x, y2, glyph);
    }
    g.setColour(themeColour(C::textStrong, 70));
    g.strokePath(glyph, juce::PathStrokeType(1.5f * side / 100.0f));

    const auto centre = juce::Point(r.getX() + 0.3f * r.getWidth(), r.getY() + 0.2f * r.getHeight());
    // A radial shade that stays clear for the first 40 percent of the way from its centre to the
    // bottom right corner, then darkens to 115 of 255. For the 224 px art that distance is about
    // 238 px, so the shade starts some 95 px out.
    juce::ColourGradient vignette(juce::Colours::transparentBlack, centre, end.withAlpha(std::uint8_t{115}),
                                  r.getBottomRight(), true);
    vignette.addColour(0.4, juce::Colours::transparentBlack);
    g.setGradientFill(vignette);
    g.fillRect(r);

    // Painted after the shade so that the shade does not dim it; the hover badge comes last, on
    // top of everything.
    paintText(g, juce::String::fromUTF8(entry.publisher.c_str()).toUpperCase(), artPublisherType, C::textStrong,
              juce::Rectangle(r.getX() + 12.0f, r.getBottom() - 24.0f, r.getWidth() - 24.0f, 16.0f).toNearestInt(),
              juce::Justification::bottomLeft);

    if (artHovered) {
        g.setColour(end.withAlpha(std::uint8_t{199}));
        g.fillEllipse(r.withSizeKeepingCentre(54.0f, 54.0f));
        const float size = makeFont(playType).getHeight();
        widgets::paintIcon(g, widgets::Icon::Play, r.withSizeKeepingCentre(size, size), themeColour(C::textStrong),
                           size);
    }
}

void StoreModal::mouseMove(const juce::MouseEvent& event)
{
    const auto p = event.getPosition();
    // The same pixels as layout.art.contains(): 18 to 241 in both directions.
    const bool over = p.x >= margin && p.x <= margin + artSide - 1 && p.y >= margin && p.y <= margin + artSide - 1;
    // Repaints just when the pointer enters or leaves the art, not on each move.
    if (std::exchange(artHovered, over) != over)
        repaint();
}

void StoreModal::mouseExit(const juce::MouseEvent&)
{
    artHovered = false;
    repaint();
}

void StoreModal::mouseDown(const juce::MouseEvent& event)
{
    const auto p = event.getPosition();
    const auto layout = layOutStoreModal(getWidth(), getHeight(), model.storeButtonText());
    const auto* entry = shownEntry();
    if (layout.art.contains(p) || layout.audition.contains(p)) {
        audition();
    } else if (entry != nullptr && entry->installed && layout.load.contains(p)) {
        loadShownEntry();
        // Loading closes the modal, and the owner's callback is free to delete it, so nothing here
        // may touch the object afterwards.
        return;
    } else if (layout.store.contains(p)) {
        buy();
    }
    repaint();
}

void StoreModal::audition()
{
    if (shownEntry() != nullptr) {
        // A negative row means the offer is not in the model's current rows, and no preview is
        // started.
        const int row = model.rowIndexOf(model.store.lane, model.store.index);
        if (row >= 0)
            model.previewRow(row, 0);
    }
    // A second click during an audition restarts the marker from the left.
    auditionStep = 0;
    repaint();
}

void StoreModal::loadShownEntry()
{
    // Callers must have checked that an entry is shown. It is copied because shownEntry() points
    // into the model, which select() and the closing below can change.
    const QubEntry entry = *shownEntry();
    // In single-lane mode the entry goes to the shared lane, even if the offer was opened for
    // another one.
    const int lane = model.singleLaneMode ? model.shared.lane : model.store.lane;
    if (!entry.path.empty())
        model.select(entry.path, entry.articulation, false);
    if (model.hooks.sets != nullptr)
        model.hooks.sets->loadEntry(lane, entry);
    close();
}

void StoreModal::buy()
{
    const auto* entry = shownEntry();
    // A click on the button in any other state is ignored, so a purchase that is under way is not
    // started twice.
    if (entry == nullptr || entry->installed || entry->purchasing || !model.store.online ||
        model.store.state != StorePurchase::offer)
        return;
    model.buyStoreOffer();
}

void StoreModal::close()
{
    model.closeStoreModal();
    // Last on purpose: the model is already closed when the owner hears of it, and the callback
    // may end this object's life.
    if (onClosed)
        onClosed();
}

void StoreModal::vizTick(double)
{
    bool changed = false;
    if (auditionStep >= 0) {
        // The marker goes from 0 up to and including auditionSteps and then to -1, which hides it;
        // that last change still needs the repaint below.
        auditionStep = auditionStep >= auditionSteps ? -1 : auditionStep + 1;
        changed = true;
    }
    const auto state = model.store.state;
    // The purchase advances by one pump per tick, and from here just while the store is open. The
    // state is read before the pump, so a change it makes takes effect on the next tick.
    if (model.store.open && (state == StorePurchase::purchasing || state == StorePurchase::downloading) &&
        model.hooks.checkout != nullptr) {
        model.hooks.checkout->pumpPurchase(model);
        changed = true;
    }
    // Idle ticks cost no repaint.
    if (changed)
        repaint();
}

std::unique_ptr<juce::Component> makeStoreModal(LibraryViewModel& model, viz::B6VizService& ticker,
                                                std::function<void()> closed, std::function<void(float)> previewLevel)
{
    // The constructor registers the modal with the clock, so the clock has to outlive the returned
    // component.
    auto modal = std::make_unique<StoreModal>(model, &ticker);
    modal->onClosed = std::move(closed);
    modal->onPreviewLevel = std::move(previewLevel);
    return modal;
}

} // namespace bt6::ui::library
