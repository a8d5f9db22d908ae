/*
 * Draws a rotary control and adds to B6Slider a centre detent, a double-click that depends on
 * where it lands, and a drag mode shared by the whole process. Painting starts in paintControl,
 * which fits the readout once and hands the result to both the overflow report and the text
 * painter. Ring and text sizes derive from face(), the square left above the caption, so they
 * follow the component's bounds. A file-level mode and a list of live knobs carry setKnobMode to
 * present and later knobs alike.
 */
#include "ui/widgets/sliders/B6Knob.h"

#include "core/log/Log.h"
#include "ui/widgets/services/Accessibility.h"
#include "ui/widgets/text/ValueText.h"
#include "ui/widgets/theme/Paint.h"

namespace bt6::ui::widgets {
namespace {

// Angles run clockwise from the top: the ring starts at 225° (lower left), passes the top at half
// its sweep and ends at 495°, which is 135° (lower right).
constexpr float startAngle = 1.25f * juce::MathConstants<float>::pi;
constexpr float sweepAngle = 1.5f * juce::MathConstants<float>::pi;
constexpr int fullRangeDragPixels = 140;

// Shares of the face's diameter.
constexpr float ringRadius = 16.0f / 40.0f;
// The stroke is centred on the radius, so on a 40 px face the ring's inner diameter is 32 - 3 = 29
// px, and the 26 px given to the text stay clear of it.
constexpr float ringThickness = 3.0f / 40.0f;
constexpr float innerWidth = 26.0f / 40.0f;

/// The face whose readout has the type styles' own sizes.
constexpr float referenceDiameter = 1176.0f / 23.0f;

/// Below this size the caption is smaller.
constexpr int roomySize = 44;

// The constructor reads this, which is how knobs made after setKnobMode get the current mode.
lib::KnobMode knobMode = lib::KnobMode::Linear;

// Holds a plain pointer to each living knob; the constructor adds it and the destructor takes it
// out. No lock guards the list, so knobs must be made, destroyed and switched on one thread.
std::vector<B6Knob*>& allKnobs()
{
    static std::vector<B6Knob*> knobs;
    return knobs;
}

juce::Slider::SliderStyle styleFor(lib::KnobMode mode)
{
    // Rotary follows the pointer's angle around the centre, while RotaryVerticalDrag turns up and
    // down movement into a change of value.
    return mode == lib::KnobMode::Circular ? juce::Slider::Rotary : juce::Slider::RotaryVerticalDrag;
}

} // namespace

B6Knob::B6Knob() : B6Slider("B6Knob", styleFor(knobMode))
{
    // The final true stops a circular drag at the ends, so crossing the gap at the bottom cannot
    // jump from maximum to minimum.
    setRotaryParameters(startAngle, startAngle + sweepAngle, true);
    // Pixels of travel for the full range in the linear mode; half the range takes 70.
    setMouseDragSensitivity(fullRangeDragPixels);
    allKnobs().push_back(this);
}

B6Knob::~B6Knob()
{
    // Without this, the next setKnobMode would call through a dangling pointer.
    std::erase(allKnobs(), this);
}

void B6Knob::setKnobMode(lib::KnobMode mode)
{
    knobMode = mode;
    for (auto* knob : allKnobs())
        knob->setSliderStyle(styleFor(mode));
}

lib::KnobMode B6Knob::currentKnobMode()
{
    return knobMode;
}

void B6Knob::setLabel(const juce::String& label)
{
    caption = label.toUpperCase();
    setNameAndTitle(*this, label);
    repaint();
}

void B6Knob::setBipolar(bool shouldBeBipolar)
{
    bipolar = shouldBeBipolar;
    repaint();
}

juce::String B6Knob::plainValueText(double value) const
{
    // Halves round upwards, so 2.5 gives 3 and -2.5 gives -2. A value such as -0.3 becomes a plain
    // 0, not a negative zero.
    return edit::formatFixed(std::floor(value + 0.5), 0);
}

// Pulls a bipolar knob to its centre during an absolute drag only; other changes, such as the
// wheel, pass through unaltered. In a range of -50 to 50 the detent reaches 3 units each way, so
// 2.9 becomes 0 and 3.1 stays.
double B6Knob::snapValue(double value, DragMode mode)
{
    constexpr double detentShare = 0.03;
    const double centre = (getMinimum() + getMaximum()) / 2.0;
    const bool inDetent = std::abs(value - centre) <= detentShare * getRange().getLength();
    return bipolar && mode == absoluteDrag && inDetent ? centre : value;
}

void B6Knob::mouseDoubleClick(const juce::MouseEvent& event)
{
    if (readoutBounds().contains(event.getPosition()))
        openValueEntry();
    else
        B6Slider::mouseDoubleClick(event);
}

// The strip's height goes by the whole component, but the caption's font goes by the face. A 50 by
// 50 knob with a caption gets a 14 px strip and a 36 px face, hence the smaller font.
int B6Knob::captionHeight() const
{
    if (caption.isEmpty())
        return 0;
    return getHeight() >= roomySize ? 14 : 10;
}

juce::Rectangle<float> B6Knob::face() const
{
    const auto area = getLocalBounds().withTrimmedBottom(captionHeight()).toFloat();
    return squareAround(area.getCentre(), std::min(area.getWidth(), area.getHeight()));
}

// Measures the current value and the unit at one scale. The result is never stacked; fitReadout
// decides that afterwards.
B6Knob::Readout B6Knob::measureReadout(float scale) const
{
    const auto valueFont = makeFont(type::bodyStrong).withHeight(type::bodyStrong.size * scale * textScale);
    const auto unitFont = makeFont(type::tiny).withHeight(type::tiny.size * scale * textScale);
    return {valueFont, unitFont, textWidth(valueText(getValue()), valueFont), textWidth(unit, unitFont)};
}

// Chooses between a row and a stack first, then shrinks the text if textScale is below 1. At a
// textScale of 1 or more the readout may stay wider than the ring, which reportOverflow then logs.
B6Knob::Readout B6Knob::fitReadout() const
{
    const float scale = face().getWidth() / referenceDiameter, room = face().getWidth() * innerWidth;
    auto readout = measureReadout(scale);

    // The ends of the range decide too, so that the unit stays put while the knob turns.
    const float widestValue = std::max({readout.valueWidth, textWidth(valueText(getMinimum()), readout.valueFont),
                                        textWidth(valueText(getMaximum()), readout.valueFont)});
    // This must be set before width() and gap() are used, as both depend on it. With 26 px of
    // room, a 20 px value and an 8 px unit need 29 px in a row, so they are stacked.
    readout.stacked = unit.isNotEmpty() && room < widestValue + readout.unitWidth + 1.0f;
    if (textScale >= 1.0f || readout.width() <= room)
        return readout;

    // The gap is a fixed pixel that does not scale, so it is left out on both sides. With 26 px of
    // room and a 33 px row, the factor is 25 / 32. The divisor is above zero because the readout
    // is wider than the room here.
    auto shrunk = measureReadout(scale * std::max(room - readout.gap(), 0.0f) / (readout.width() - readout.gap()));
    // Keeps the first decision, since the smaller text might fit in a row again.
    shrunk.stacked = readout.stacked;
    return shrunk;
}

juce::Rectangle<int> B6Knob::readoutBounds() const
{
    const auto readout = fitReadout();
    return face()
        .withSizeKeepingCentre(std::max(readout.width() + 6.0f, 18.0f), std::max(readout.height() + 6.0f, 14.0f))
        .toNearestIntEdges();
}

// Logs once in a knob's lifetime. The flag is set only when the text really overflows, because a
// fitting run returns before the exchange; without it, each repaint would write a line.
void B6Knob::reportOverflow(const Readout& readout)
{
    const float run = readout.stacked ? readout.valueWidth : readout.width(), room = face().getWidth() * innerWidth;
    if (run <= room || std::exchange(overflowReported, true))
        return;

    const auto text = valueText(getValue()) + (unit.isEmpty() ? unit : " " + unit);
    log::write("B6Knob " + getName().quoted().toStdString() + ": value run " + text.quoted().toStdString() +
               " overflows the ring at the floor (face " + edit::formatOneDecimal(face().getWidth()) + " px, run " +
               edit::formatOneDecimal(run) + " px, inner " + edit::formatOneDecimal(room) +
               " px) - the parent's face is too small");
}

void B6Knob::paintControl(juce::Graphics& g)
{
    const auto readout = fitReadout();
    reportOverflow(readout);
    paintRing(g);
    paintCaption(g);

    // The field for a typed value would cover only part of it.
    if (!isTypingValue())
        paintReadout(g, readout);
}

void B6Knob::paintRing(juce::Graphics& g) const
{
    const auto area = face();
    const auto strokeArc = [&](juce::Colour colour, float from, float length) {
        const float radius = area.getWidth() * ringRadius;
        juce::Path arc;
        arc.addCentredArc(area.getCentreX(), area.getCentreY(), radius, radius, 0.0f, startAngle + from * sweepAngle,
                          startAngle + (from + length) * sweepAngle, true);
        g.setColour(colour);
        g.strokePath(arc, roundStroke(area.getWidth() * ringThickness));
    };

    // A short mark stays at the origin, so the knob shows its lane even at rest.
    constexpr float shortestArc = 0.8f / 75.0f;
    const float origin = bipolar ? 0.5f : 0.0f, position = linearProportion();
    strokeArc(themeColour(ThemeColour::faint), 0.0f, 1.0f);
    // The coloured arc runs from the origin to the value in either direction: a bipolar knob at
    // 0.25 fills from 0.25 to 0.5. The shortest arc is about 2.9° of the 270°.
    strokeArc(accentColour(accentLane), std::min(origin, position), std::max(std::abs(position - origin), shortestArc));
}

void B6Knob::paintReadout(juce::Graphics& g, const Readout& readout) const
{
    // Two pixels of slack keep rounding from cutting off the last character.
    const auto paintRun = [&](const juce::String& text, const juce::Font& font, ThemeColour colour,
                              juce::Rectangle<float> area) {
        g.setColour(themeColour(colour));
        g.setFont(font);
        g.drawText(text, area.expanded(1.0f, 0.0f), juce::Justification::centred, false);
    };

    auto area = face().withSizeKeepingCentre(readout.width(), readout.height());
    // Cutting the unit's part off also shrinks `area`, so this must come before the value is
    // painted into what is left.
    const auto unitArea =
        readout.stacked ? area.removeFromBottom(readout.unitFont.getHeight()) : area.removeFromRight(readout.unitWidth);
    paintRun(valueText(getValue()), readout.valueFont, ThemeColour::textStrong, area.withTrimmedRight(readout.gap()));
    paintRun(unit, readout.unitFont, ThemeColour::textMuted, unitArea);
}

void B6Knob::paintCaption(juce::Graphics& g) const
{
    constexpr float smallCaptionSize = 9.635294f, narrowestSqueeze = 0.72f;
    g.setColour(themeColour(ThemeColour::textMuted));
    g.setFont(makeFont(type::caps).withHeight(face().getWidth() >= roomySize ? type::caps.size : smallCaptionSize));
    g.drawFittedText(caption, getLocalBounds().removeFromBottom(captionHeight()), juce::Justification::centred, 1,
                     narrowestSqueeze);
}

} // namespace bt6::ui::widgets
