/*
 * Builds small vector shapes from fractions of the box or radius passed in, so they scale with it,
 * while stroke widths and the gaps beside text stay fixed. The larger painters are assembled from
 * the smaller ones: the drum pill and two looks of the action pill first draw an empty pill, then
 * lay a dot, ring or check mark and a left-aligned label over it. The context's colour, and after
 * text its font, may stay changed on return, so a caller sets its own before drawing on.
 */
#include "ui/community/DrawingKit.h"

#include "ui/community/logic/CommunityTexts.h"
#include "ui/widgets/theme/Paint.h"

#include <algorithm>
#include <cmath>
#include <cwctype>

namespace bt6::ui::community {
namespace {

constexpr TypeSpec drumPillType = type::caps;
constexpr float drumPillDotX = 11.75f;
constexpr float drumPillLabelX = 21.25f;
// Everything in a drum pill's width except the label: the 21.25 before the label plus 9 after it,
// so it has to move together with drumPillLabelX.
constexpr float drumPillExtra = 30.25f;
constexpr float actionIconGap = 6.0f;
constexpr float ringStroke = 2.4f;

juce::Colour colourOf(ThemeColour entry)
{
    return themeColour(entry);
}

// Insets by half a pixel so that a one-pixel stroke, which straddles its path, stays inside the
// box: a left edge at 10 is stroked along 10.5 and covers 10 to 11. Boxes narrower than one pixel
// end at size 0, not below.
juce::Rectangle<float> outlineBox(juce::Rectangle<float> b)
{
    return {b.getX() + 0.5f, b.getY() + 0.5f, std::max(b.getWidth() - 1.0f, 0.0f), std::max(b.getHeight() - 1.0f, 0.0f)};
}

// Walks the ten corners clockwise, each outer tip followed by the notch 36 degrees further on at
// 0.45 of the radius. Angles count from twelve o'clock, hence sine for x and minus cosine for y:
// tip 0 lies straight above the centre, tip 1 at 72 degrees.
juce::Path starPath(juce::Point<float> centre, float outer)
{
    juce::Path star;
    const float inner = 0.45f * outer;
    for (int k = 0; k < 5; ++k) {
        const float outerAngle = juce::degreesToRadians(72.0f * static_cast<float>(k));
        const float innerAngle = outerAngle + juce::degreesToRadians(36.0f);
        const juce::Point<float> o{centre.x + outer * std::sin(outerAngle), centre.y - outer * std::cos(outerAngle)};
        const juce::Point<float> i{centre.x + inner * std::sin(innerAngle), centre.y - inner * std::cos(innerAngle)};
        if (k == 0)
            star.startNewSubPath(o);
        else
            star.lineTo(o);
        star.lineTo(i);
    }
    star.closeSubPath();
    return star;
}

void drawLabelLeft(juce::Graphics& g, juce::Rectangle<float> box, const juce::String& text, const juce::Font& font,
    juce::Colour colour)
{
    g.setColour(colour);
    g.setFont(font);
    g.drawText(text, box, juce::Justification::centredLeft, false);
}

} // namespace

juce::Colour drumKindColour(const std::string& drumKey) noexcept
{
    const int index = logic::drumIndexFromKey(drumKey);
    if (index < 0)
        return colourOf(ThemeColour::laneNeutral);
    // Relies on the lane colours standing in ThemeColour one after another from laneKick, in the
    // order of the drum indices; index 2 takes the second entry after laneKick. Reordering either
    // side recolours the drums.
    return colourOf(static_cast<ThemeColour>(static_cast<int>(ThemeColour::laneKick) + index));
}

void drawPreviewWave(juce::Graphics& g, juce::Rectangle<float> b, const std::vector<std::uint8_t>& peaks,
    juce::Colour colour, float fillAlpha)
{
    const auto n = peaks.size();
    if (n == 0 || b.getWidth() <= 0.0f || b.getHeight() <= 0.0f)
        return;
    const float cy = b.getY() + b.getHeight() / 2.0f;
    // Leaves 3 pixels free above and below the loudest peak, but never scales by less than 1. A
    // box 30 high gives 12, so peak 255 reaches 12 pixels from the centre line.
    const float scale = std::max(b.getHeight() / 2.0f - 3.0f, 1.0f);
    // Each peak sits in the middle of its column: four peaks over a width of 100 land at 12.5,
    // 37.5, 62.5 and 87.5.
    auto columnX = [&](std::size_t i) {
        return b.getX() + (static_cast<float>(i) + 0.5f) * b.getWidth() / static_cast<float>(n);
    };
    // The floor of 0.6 keeps silence visible as a thin band instead of letting the two edges
    // collapse into one line.
    auto half = [&](std::size_t i) { return std::max(static_cast<float>(peaks[i]) / 255.0f * scale, 0.6f); };

    juce::Path wave;
    wave.startNewSubPath(b.getX(), cy);
    for (std::size_t i = 0; i < n; ++i)
        wave.lineTo(columnX(i), cy - half(i));
    wave.lineTo(b.getRight(), cy);
    // The lower edge runs back from right to left so that the outline closes without crossing
    // itself. Testing before the decrement lets the unsigned index reach 0 and stop there.
    for (std::size_t i = n; i-- > 0;)
        wave.lineTo(columnX(i), cy + half(i));
    wave.closeSubPath();

    // Clamped before the conversion, since a value outside 0 to 255 would not fit the byte; 0.25
    // becomes 64. The result replaces the alpha that the colour came with.
    const auto alpha = fillAlpha <= 0.0f ? std::uint8_t{0}
        : fillAlpha >= 1.0f              ? std::uint8_t{255}
                                         : static_cast<std::uint8_t>(std::lround(fillAlpha * 255.0f));
    g.setColour(colour.withAlpha(alpha));
    g.fillPath(wave);
    // The contour uses the colour unchanged, so the wave still shows as a line when fillAlpha is
    // 0.
    g.setColour(colour);
    g.strokePath(wave, juce::PathStrokeType(1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

// Paints the whole star in the outline colour, then the same star again in the warning colour
// through a clip that ends at the filled share. At 0 or below only the first coat is drawn.
void drawRatingStar(juce::Graphics& g, juce::Point<float> centre, float outerRadius, float fraction)
{
    const auto star = starPath(centre, outerRadius);
    g.setColour(colourOf(ThemeColour::outline));
    g.fillPath(star);
    if (fraction <= 0.0f)
        return;
    const auto box = star.getBounds();
    const int left = juce::roundToInt(box.getX());
    const int top = juce::roundToInt(box.getY());
    const int bottom = juce::roundToInt(box.getBottom());
    // The clip has whole-pixel edges, so the fill grows in steps of a pixel. With radius 10 and
    // centre x 20 the star is about 19.02 wide from 10.49; a fraction of 0.5 clips from 10 to 20.
    const int right = left + juce::roundToInt(box.getWidth() * std::clamp(fraction, 0.0f, 1.0f));
    // Restores the clip on return; otherwise whatever the caller draws next would be cut to the
    // star.
    juce::Graphics::ScopedSaveState saved(g);
    g.reduceClipRegion(juce::Rectangle<int>::leftTopRightBottom(left, top, right, bottom));
    g.setColour(colourOf(ThemeColour::warning));
    g.fillPath(star);
}

void drawCheckMark(juce::Graphics& g, juce::Rectangle<float> b, juce::Colour colour)
{
    juce::Path mark;
    mark.startNewSubPath(b.getX() + 0.15f * b.getWidth(), b.getY() + 0.55f * b.getHeight());
    mark.lineTo(b.getX() + 0.4f * b.getWidth(), b.getY() + 0.78f * b.getHeight());
    mark.lineTo(b.getX() + 0.86f * b.getWidth(), b.getY() + 0.25f * b.getHeight());
    g.setColour(colour);
    g.strokePath(mark, juce::PathStrokeType(1.8f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

// One open stroke: from the foot up the pole, along the top edge, in to the notch at a quarter of
// the height, out again and back to the pole at half height.
void drawReportFlag(juce::Graphics& g, juce::Rectangle<float> b, juce::Colour colour)
{
    const float x = b.getX(), y = b.getY(), w = b.getWidth(), h = b.getHeight();
    juce::Path flag;
    flag.startNewSubPath(x + 0.25f * w, y + h);
    flag.lineTo(x + 0.25f * w, y);
    flag.lineTo(x + 0.9f * w, y);
    flag.lineTo(x + 0.7f * w, y + 0.25f * h);
    flag.lineTo(x + 0.9f * w, y + 0.5f * h);
    flag.lineTo(x + 0.25f * w, y + 0.5f * h);
    g.setColour(colour);
    g.strokePath(flag, juce::PathStrokeType(1.5f, juce::PathStrokeType::mitered, juce::PathStrokeType::rounded));
}

void drawPlayTriangle(juce::Graphics& g, juce::Rectangle<float> b, juce::Colour colour)
{
    juce::Path triangle;
    triangle.addTriangle(b.getX() + 0.15f * b.getWidth(), b.getY(), b.getX() + 0.15f * b.getWidth(), b.getBottom(),
        b.getRight(), b.getY() + b.getHeight() / 2.0f);
    g.setColour(colour);
    g.fillPath(triangle);
}

// When lit, the disc is filled with a strong colour and the glyph takes a contrasting one;
// otherwise a well-coloured disc gets a ring that turns to the accent while playing.
void drawPlayButton(juce::Graphics& g, juce::Rectangle<float> b, bool playing, bool lit)
{
    juce::Colour glyph;
    if (lit) {
        g.setColour(colourOf(playing ? ThemeColour::accent : ThemeColour::thumb));
        g.fillEllipse(b);
        glyph = colourOf(playing ? ThemeColour::textOnAccent : ThemeColour::background);
    } else {
        g.setColour(colourOf(ThemeColour::well));
        g.fillEllipse(b);
        g.setColour(colourOf(playing ? ThemeColour::accent : ThemeColour::outline));
        g.drawEllipse(outlineBox(b), 1.0f);
        glyph = colourOf(ThemeColour::text);
    }
    // The glyph's square is 0.34 of the button's width and centred: 17 for a button 50 wide.
    const float s = 0.34f * b.getWidth();
    const float gy = b.getCentreY() - s / 2.0f;
    const float gx = b.getCentreX() - s / 2.0f;
    if (!playing) {
        // Nudged right by 0.08 of the glyph size, because a triangle's weight lies towards its
        // flat side and would look off-centre.
        drawPlayTriangle(g, {gx + 0.08f * s, gy, s, s}, glyph);
        return;
    }
    g.setColour(glyph);
    g.fillRect(juce::Rectangle<float>{gx + 0.12f * s, gy, 0.28f * s, s});
    // Mirrors the first bar: the two cover 0.12 to 0.40 and 0.60 to 0.88 of the glyph square,
    // leaving a gap of 0.2.
    g.fillRect(juce::Rectangle<float>{gx + s - 0.12f * s - 0.28f * s, gy, 0.28f * s, s});
}

void drawPill(juce::Graphics& g, juce::Rectangle<float> b, const juce::String& text, const TypeSpec& spec,
    juce::Colour textColour, juce::Colour outlineColour, std::optional<juce::Colour> fill)
{
    // Half the height gives round ends; the theme's pill radius caps it for tall boxes.
    const float r = std::min(b.getHeight() / 2.0f, Theme::pillRadius);
    if (fill) {
        g.setColour(*fill);
        g.fillRoundedRectangle(b, r);
    }
    if (outlineColour.getAlpha() > 0) {
        g.setColour(outlineColour);
        g.drawRoundedRectangle(outlineBox(b), r, 1.0f);
    }
    if (text.isNotEmpty()) {
        g.setColour(textColour);
        g.setFont(makeFont(spec));
        g.drawText(text, b, juce::Justification::centred, false);
    }
}

// Measures with the same label and type that drawDrumPill uses, so a box of this width fits the
// text. A label 40 wide gives 70.25.
float drumPillWidth(const std::string& drumKey)
{
    return textWidth(juce::String::fromUTF8(logic::drumLabel(drumKey).c_str()), drumPillType) + drumPillExtra;
}

void drawDrumPill(juce::Graphics& g, juce::Rectangle<float> b, const std::string& drumKey, juce::Colour fill)
{
    // Passes no text, so drawPill paints only the body; the label has to start after the dot and
    // is drawn separately below.
    drawPill(g, b, {}, drumPillType, colourOf(ThemeColour::text), colourOf(ThemeColour::outline), fill);
    fillDot(g, {b.getX() + drumPillDotX, b.getCentreY()}, drumKindColour(drumKey));
    drawLabelLeft(g, {b.getX() + drumPillLabelX, b.getY(), std::max(b.getWidth() - drumPillLabelX, 0.0f), b.getHeight()},
        juce::String::fromUTF8(logic::drumLabel(drumKey).c_str()), makeFont(drumPillType), colourOf(ThemeColour::text));
}

void drawProgressRing(juce::Graphics& g, juce::Rectangle<float> b, int percent)
{
    // Inset by 1.2, half of ringStroke, so the stroke's outer edge meets the box. These numbers
    // must follow a change of ringStroke.
    const juce::Rectangle<float> ring{b.getX() + 1.2f, b.getY() + 1.2f, std::max(b.getWidth() - 2.4f, 0.0f),
        std::max(b.getHeight() - 2.4f, 0.0f)};
    g.setColour(colourOf(ThemeColour::divider));
    g.drawEllipse(ring, ringStroke);
    const int p = std::clamp(percent, 0, 100);
    if (p == 0)
        return;
    juce::Path arc;
    // JUCE measures these angles clockwise from the top, so 25 percent sweeps a quarter turn and
    // ends at three o'clock.
    arc.addCentredArc(ring.getCentreX(), ring.getCentreY(), ring.getWidth() / 2.0f, ring.getHeight() / 2.0f, 0.0f,
        0.0f, static_cast<float>(p) * juce::MathConstants<float>::twoPi / 100.0f, true);
    g.setColour(colourOf(ThemeColour::accent));
    g.strokePath(arc, juce::PathStrokeType(ringStroke, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void drawActionPill(juce::Graphics& g, juce::Rectangle<float> b, std::uint8_t action, const juce::String& label,
    const TypeSpec& spec, int percent)
{
    using logic::GetAction;
    const auto font = makeFont(spec);
    // Centres icon, gap and label as one group. At height 25 and factor 0.64 the icon is 16; with
    // a label 40 wide the group is 62, so the icon starts 31 left of the centre and the label 22
    // after that. The label box gets 2 extra pixels that do not count in the centring.
    auto iconAndLabel = [&](float factor) {
        const float s = factor * b.getHeight();
        const float labelWidth = textWidth(label, font);
        const float gx = b.getCentreX() - (labelWidth + s + actionIconGap) / 2.0f;
        return std::pair{juce::Rectangle<float>{gx, b.getCentreY() - s / 2.0f, s, s},
            juce::Rectangle<float>{gx + s + actionIconGap, b.getY(), labelWidth + 2.0f, b.getHeight()}};
    };
    // The filled accent pill is kept for Get and TryAgain; the other looks are outlines only. Just
    // Downloading reads percent.
    switch (static_cast<GetAction>(action)) {
    case GetAction::Get:
    case GetAction::TryAgain:
        drawPill(g, b, label, spec, colourOf(ThemeColour::textOnAccent), colourOf(ThemeColour::accent),
            colourOf(ThemeColour::accent));
        return;
    case GetAction::SignIn:
        drawPill(g, b, label, spec, colourOf(ThemeColour::textStrong), colourOf(ThemeColour::outline), std::nullopt);
        return;
    case GetAction::Update:
        drawPill(g, b, label, spec, colourOf(ThemeColour::textStrong), colourOf(ThemeColour::accent), std::nullopt);
        return;
    case GetAction::Downloading: {
        drawPill(g, b, {}, spec, colourOf(ThemeColour::text), colourOf(ThemeColour::outline), std::nullopt);
        const auto [icon, text] = iconAndLabel(0.64f);
        drawProgressRing(g, icon, percent);
        drawLabelLeft(g, text, label, font, colourOf(ThemeColour::text));
        return;
    }
    case GetAction::InLibrary: {
        drawPill(g, b, {}, spec, colourOf(ThemeColour::positive), themeColour(ThemeColour::positive, 0x73),
            std::nullopt);
        const auto [icon, text] = iconAndLabel(0.4f);
        drawCheckMark(g, icon, colourOf(ThemeColour::positive));
        drawLabelLeft(g, text, label, font, colourOf(ThemeColour::positive));
        return;
    }
    }
    // Any other value is no get action and draws nothing.
}

juce::String initialsOf(const std::string& name)
{
    // The byte length is passed along, so the UTF-8 text is decoded into whole characters before
    // any is tested or upper-cased.
    const auto text = juce::String::fromUTF8(name.c_str(), static_cast<int>(name.size()));
    juce::String out;
    bool wordStart = true;
    int taken = 0;
    for (auto it = text.getCharPointer(); !it.isEmpty(); ++it) {
        const auto c = static_cast<std::wint_t>(*it);
        if (std::iswspace(c) != 0) {
            wordStart = true;
            continue;
        }
        if (wordStart && std::iswalnum(c) != 0 && taken < 2) {
            out += static_cast<juce::juce_wchar>(std::towupper(c));
            ++taken;
        }
        // Any non-space character ends the start of a word, even one that gives no initial. So
        // "deep house kit" gives "DH", while "(deep house kit" gives "HK", as the bracket uses up
        // the first word's chance.
        wordStart = false;
    }
    return out;
}

} // namespace bt6::ui::community
