/*
 * Draws what stands in for community content that has not loaded: a loading line, or a centred
 * card with a title, an explanation and a retry button. The painter takes its wording from the
 * state and returns the button's rectangle, which callers keep for hit testing. An empty rectangle
 * means that there is nothing to press.
 */
#include "ui/community/ServiceState.h"

#include "core/Utf8.h"
#include "ui/community/DrawingKit.h"
#include "ui/widgets/theme/Paint.h"

#include <algorithm>

namespace bt6::ui::community {
namespace {

using core::utf8;

using logic::LoadState;

constexpr TypeSpec loadingType = type::body;
constexpr TypeSpec titleType = type::heading;
constexpr TypeSpec bodyType = type::bodySmall;
constexpr TypeSpec retryType = type::caps;
constexpr int cardHeight = 200;
constexpr int maxCardWidth = 440;

} // namespace

ServiceStateTexts serviceStateTexts(LoadState state)
{
    switch (state) {
    case LoadState::Offline:
        return {utf8("You\xe2\x80\x99re offline"),
                utf8("QUBs you already got still work. The Community comes back when you\xe2\x80\x99re connected.")};
    case LoadState::Unavailable:
        return {utf8("The Community isn\xe2\x80\x99t available right now"), "QUBs you already got still work."};
    case LoadState::Failed:
        return {utf8("The Community didn\xe2\x80\x99t answer"),
                "QUBs you already got still work. Try again in a moment."};
    // Idle, Loading and Loaded have no card, so both texts stay empty.
    default: return {};
    }
}

juce::Rectangle<int> paintServiceState(juce::Graphics& g, LoadState state, juce::Rectangle<int> area)
{
    const int x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    if (state == LoadState::Idle || state == LoadState::Loading) {
        g.setColour(themeColour(ThemeColour::textMuted));
        g.setFont(makeFont(loadingType));
        g.drawText(utf8("Loading\xe2\x80\xa6"), juce::Rectangle<int>{x, y + (h - 24) / 2, w, 24},
                   juce::Justification::centred, false);
        return {};
    }
    // With the waiting states handled above, this lets Loaded through without drawing anything.
    if (!logic::isFailure(state))
        return {};

    // The card keeps 20 pixels free on either side up to its maximum: an area 300 wide gives 260,
    // one 600 wide gives 440.
    const int cw = std::min(w - 40, maxCardWidth);
    const int top = y + h / 2 - cardHeight / 2;
    const juce::Rectangle<int> card{x + w / 2 - cw / 2, top, cw, cardHeight};
    const auto cardF = card.toFloat();
    fillAndStrokeThemed(g, cardF, cornerRadiusFor(cardF), ThemeColour::plot, ThemeColour::divider);
    // The glyph spans top + 23 to top + 57, clear of the title that starts at top + 66.
    if (state == LoadState::Offline)
        paintOfflineGlyph(g, juce::Rectangle<int>{card.getCentreX() - 17, top + 23, 34, 34}.toFloat());

    const auto texts = serviceStateTexts(state);
    g.setColour(themeColour(ThemeColour::textStrong));
    g.setFont(makeFont(titleType));
    // Placed from the area's middle while the other parts hang from top; y + h / 2 - 34 equals top
    // + 66 only while cardHeight is 200, so a new height shifts the title against the rest.
    g.drawText(texts.title, juce::Rectangle<int>{card.getX(), y + h / 2 - 34, cw, 22}, juce::Justification::centred,
               true);
    g.setColour(themeColour(ThemeColour::textMuted));
    g.setFont(makeFont(bodyType));
    // At most two lines, and the scale of 1.0 forbids squeezing the letters. The width is held at
    // 0 for cards narrower than the 48 pixels of margin.
    g.drawFittedText(texts.body, juce::Rectangle<int>{card.getX() + 24, top + 92, std::max(0, cw - 48), 40},
                     juce::Justification::centred, 2, 1.0f);

    // The same rectangle is drawn and returned, so the pressed area matches the visible pill.
    const juce::Rectangle<int> retry{x + w / 2 - 55, top + 153, 110, 30};
    drawPill(g, retry.toFloat(), "TRY AGAIN", retryType, themeColour(ThemeColour::text),
             themeColour(ThemeColour::outline), std::nullopt);
    return retry;
}

void paintOfflineGlyph(juce::Graphics& g, juce::Rectangle<float> box)
{
    const float bx = box.getX(), by = box.getY(), bw = box.getWidth(), bh = box.getHeight();
    // The arcs share a centre a fifth of the height above the bottom edge. In a box of 34 their
    // radii are 5.78, 11.56 and 17.34.
    const juce::Point<float> centre{bx + bw / 2.0f, by + bh - 0.2f * bh};
    juce::Path path;
    for (int i = 1; i <= 3; ++i) {
        const float r = static_cast<float>(i) * 0.17f * bw;
        // Angles are radians clockwise from the top, so -0.8 to 0.8 opens upwards. Starting a new
        // sub-path keeps the arcs from being joined by lines.
        path.addCentredArc(centre.x, centre.y, r, r, 0.0f, -0.8f, 0.8f, true);
    }
    // The slash runs from a tenth in at the top left to a tenth in at the bottom right, and shares
    // the arcs' path so that one stroke draws them all.
    path.startNewSubPath(bx + 0.1f * bw, by + 0.1f * bh);
    path.lineTo(bx + bw - 0.1f * bw, by + bh - 0.1f * bh);
    g.setColour(themeColour(ThemeColour::textMuted));
    g.strokePath(path, juce::PathStrokeType(1.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

} // namespace bt6::ui::community
