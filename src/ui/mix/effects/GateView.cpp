/*
 * Draws a lane's level before the gate as bars and lets the user drag the threshold line across
 * them. A press on the line opens an undo step and a parameter gesture, drags write through the
 * attachment, and `finishDrag` closes both. The attachment's callback is what sets `thresholdDb`,
 * so the line follows the parameter whether the change came from here or from elsewhere.
 * `grabOffset` holds a value only during a drag and so doubles as the drag flag.
 */
#include "ui/mix/effects/GateView.h"

#include "dsp/math/Decibels.h"
#include "params/Catalogue.h"
#include "ui/widgets/text/ValueText.h"
#include "ui/widgets/theme/SnappedSpan.h"

namespace bt6::ui::mix {
namespace {

/// The bottom edge; the top edge is 0 dB.
constexpr float floorDb = dsp::silenceDb;
constexpr int leastHeightForLabel = 60;

} // namespace

GateView::GateView(StripHost& stripHost, int laneIndex)
    : ScopeView(stripHost, laneIndex, "gate view", {Trace::PreGated, Trace::GateGain}),
      parameterId(params::laneParamId(lane, "gate.thresh")),
      attachment(*host.apvts().getParameter(parameterId), [this](float db) {
          thresholdDb = db;
          repaint();
      })
{
    // Fetches the current value; without it the line would stay at 0 dB until the parameter next
    // changed.
    attachment.sendInitialUpdate();
}

GateView::~GateView()
{
    // A view deleted in mid-drag still has to end its gesture and commit its undo step.
    finishDrag();
}

float GateView::yOf(float db) const
{
    // Both values are negative, so the ratio runs from 0 at the top to 1 at the floor. A level
    // above 0 dB gives a negative ratio and is held at the top edge.
    return static_cast<float>(getHeight()) * std::clamp(db / floorDb, 0.0f, 1.0f);
}

bool GateView::isOnLine(juce::Point<float> point) const
{
    const auto bounds = getLocalBounds().toFloat();
    const float reach = 0.1f * bounds.getHeight();
    return bounds.withY(yOf(thresholdDb) - reach).withHeight(2.0f * reach).contains(point);
}

void GateView::mouseMove(const juce::MouseEvent& event)
{
    setMouseCursor(isOnLine(event.position) ? juce::MouseCursor::DraggingHandCursor : juce::MouseCursor::NormalCursor);
}

void GateView::mouseDown(const juce::MouseEvent& event)
{
    if (!isOnLine(event.position))
        return;
    // Keeps the line from jumping to the pointer. In a view 100 high with the line at 40, a press
    // at 44 stores 4, and a drag to 54 then gives a depth of 0.5, half of `floorDb`.
    grabOffset = event.position.y - yOf(thresholdDb);
    host.paramUndo().begin({juce::String(parameterId)});
    attachment.beginGesture();
    repaint();
}

void GateView::mouseDrag(const juce::MouseEvent& event)
{
    if (!grabOffset)
        return;
    const float depth = (event.position.y - *grabOffset) / static_cast<float>(getHeight());
    attachment.setValueAsPartOfGesture(floorDb * std::clamp(depth, 0.0f, 1.0f));
    host.paramUndo().refreshChanged();
}

void GateView::mouseUp(const juce::MouseEvent&)
{
    finishDrag();
}

void GateView::finishDrag()
{
    // Emptying the offset first makes a second call do nothing, so release, double-click and
    // destructor can each call this without ending the gesture twice.
    if (!std::exchange(grabOffset, std::nullopt))
        return;
    attachment.endGesture();
    host.paramUndo().commit("Gate threshold");
    repaint();
}

void GateView::mouseDoubleClick(const juce::MouseEvent& event)
{
    // Closes a drag that is still open, so that the reset becomes an undo step of its own.
    finishDrag();
    if (isOnLine(event.position))
        host.paramUndo().recordValue(parameterId, "Gate threshold reset", params::defaultValueOf(parameterId));
}

void GateView::paint(juce::Graphics& g)
{
    fillViewPanel(g, getLocalBounds());
    if (isLive())
        paintBars(g);
    paintLine(g);
    strokeViewPanel(g, getLocalBounds());
    if (getHeight() >= leastHeightForLabel)
        paintLabel(g);
}

void GateView::paintBars(juce::Graphics& g) const
{
    const juce::Graphics::ScopedSaveState saved(g);
    g.reduceClipRegion(getLocalBounds().reduced(1));
    const float scale = alignToDevicePixels(g, *this);

    const auto levels = raw(Trace::PreGated), gains = raw(Trace::GateGain);
    const auto closed = themeColour(ThemeColour::danger), open = themeColour(ThemeColour::positive);
    const float width = static_cast<float>(getWidth()) / static_cast<float>(levels.size());
    for (std::size_t i = 0; i < levels.size(); ++i) {
        // A gain of 0 gives the closed colour and 1 the open one, with a blend between them for a
        // gate that is partly open.
        g.setColour(closed.interpolatedWith(open, gains[i]).withAlpha(juce::uint8{230}));
        widgets::fillSnappedSpan(g, static_cast<float>(i) * width, width, yOf(dsp::gainToDb(levels[i], floorDb)),
                                 yOf(floorDb), scale);
    }
}

void GateView::paintLine(juce::Graphics& g) const
{
    constexpr int dash = 5;
    g.setColour(themeColour(ThemeColour::accent, grabOffset ? 255 : 191));
    for (int x = 0; x < getWidth(); x += 2 * dash)
        g.fillRect(static_cast<float>(x), yOf(thresholdDb) - 0.5f, float{dash}, 1.0f);
}

void GateView::paintLabel(juce::Graphics& g) const
{
    constexpr float height = 18.0f;
    const juce::String text = edit::formatOneDecimal(thresholdDb) + " dB";
    const float width = textWidth(text, type::caps) + 16.0f;
    const float lineY = yOf(thresholdDb);

    juce::Rectangle box(static_cast<float>(getWidth()) - 10.0f - width, lineY - height / 2.0f, width, height);
    // A label centred on the line may leave the panel, so it moves to the other side. At height
    // 100, a line at 95 would put its bottom at 104, so it goes up to 75; a line at 5 puts its top
    // at 7.
    if (box.getBottom() > static_cast<float>(getHeight()))
        box.setY(lineY - height - 2.0f);
    if (box.getY() < 0.0f)
        box.setY(lineY + 2.0f);

    fillAndStrokeThemed(g, box, Theme::smallRadius, ThemeColour::plot, ThemeColour::accent);
    paintText(g, text, type::caps, ThemeColour::accent, box.toNearestInt(), juce::Justification::centred);
}

} // namespace bt6::ui::mix
