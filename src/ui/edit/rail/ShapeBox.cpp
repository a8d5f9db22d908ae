/*
 * Shows the envelope or the velocity map in one shared area and links both to the model. A drag
 * goes out as a panel gesture that is begun, updated, then ended or cancelled; the sync methods
 * bring the model's state back but leave values under a running drag alone. `tick` passes on the
 * tracking amount and polls for played hits.
 */
#include "ui/edit/rail/ShapeBox.h"

#include "ui/widgets/theme/Paint.h"

namespace bt6::ui::edit {
namespace {

constexpr int velocityTab = 1;

} // namespace

ShapeBox::ShapeBox(const ViewContext& viewContext) : TitledComponent("Envelope and velocity"), context(viewContext)
{
    velocityMap.noBackground = envelopePanel.noBackground = true;
    // Both panels are added hidden, and `showSelectedTab` then reveals one of them.
    addChildComponent(envelopePanel);
    addChildComponent(velocityMap);
    tabs.setFitToText(true);
    tabs.onSelect = [this](int) { showSelectedTab(); };
    addAndMakeVisible(tabs);
    showSelectedTab();

    auto& model = context.model;
    // Both panels share the model's single set of gesture calls, which is why `endGestures`
    // finishes both.
    envelopePanel.onGestureBegin = velocityMap.onGestureBegin = [&model] { model.beginPanelGesture(); };
    envelopePanel.onGestureEnd = velocityMap.onGestureEnd = [&model] { model.endPanelGesture(); };
    envelopePanel.onGestureCancel = velocityMap.onGestureCancel = [&model] { model.cancelPanelGesture(); };
    wireVelocityMap();
    wireEnvelopePanel();
}

void ShapeBox::wireVelocityMap()
{
    auto& model = context.model;
    // Builds the callback for a low and high pair. The fields are captured by value because the
    // callback outlives this call.
    const auto pairOf = [&model](PanelField lowField, PanelField highField) {
        return [&model, lowField, highField](bool high, int value, bool allLanes) {
            model.updatePanelGesture(high ? highField : lowField, static_cast<float>(value), allLanes);
        };
    };
    velocityMap.onFirstPairLive = pairOf(PanelField::RangeLow, PanelField::RangeHigh);
    velocityMap.onSecondPairLive = pairOf(PanelField::SpreadLow, PanelField::SpreadHigh);
    velocityMap.onCurveLive = [&model](double curve, bool allLanes) {
        model.updatePanelGesture(PanelField::Curve, static_cast<float>(curve), allLanes);
    };
    velocityMap.onReset = [&model](bool allLanes) { model.resetVelocity(allLanes); };
}

void ShapeBox::wireEnvelopePanel()
{
    auto& model = context.model;
    // A live change updates the running gesture, while a commit sets the envelope directly.
    envelopePanel.onLiveChange = [&model](float attackMs, float holdMs, float releaseMs, bool allLanes) {
        model.updateEnvelopeGesture({attackMs, holdMs, releaseMs}, allLanes);
    };
    envelopePanel.onCommit = [&model](float attackMs, float holdMs, float releaseMs, bool allLanes) {
        model.setEnvelope({attackMs, holdMs, releaseMs}, allLanes);
    };
}

void ShapeBox::endStaleGestures()
{
    // A drag must not carry on into another lane, slot, layer or instrument, nor across a change
    // of the curve link. The first call has nothing to compare with and only records the target.
    const std::pair target(EditTarget::of(context), context.model.currentLayerBlock().curveLink);
    if (const auto before = std::exchange(gestureTarget, target); before && before != target)
        endGestures();
}

void ShapeBox::endGestures()
{
    // The panels finish first, so that a value they send on the way out comes before the model's
    // own end.
    velocityMap.endGesture();
    envelopePanel.finishGesture();
    context.model.endPanelGesture();
}

void ShapeBox::releaseBackend()
{
    endGestures();
    pulse.clear();
    // With no target remembered, the next check records one instead of ending gestures again.
    gestureTarget.reset();
}

void ShapeBox::syncFromModel()
{
    const auto block = context.model.currentLayerBlock().withCurveLink();
    syncVelocityMap(block);
    syncEnvelopePanel(block);
}

void ShapeBox::syncHitVelocities()
{
    std::vector<float> velocities;
    for (const auto& hit : context.model.laneHits(context.model.currentLane()))
        velocities.push_back(hit.velocity);
    velocityMap.setHitVelocities(velocities);
}

void ShapeBox::tick(float tracking)
{
    // The blend is stored on every tick, but only a change repaints the map.
    if (std::exchange(velocityMap.velocityCurve.blend, tracking) != tracking)
        velocityMap.repaint();
    // The clock gives milliseconds, while the pulse and its flash count in seconds.
    pulse.poll(context.clock.nowMillis() / 1000.0);
}

void ShapeBox::syncVelocityMap(const state::LayerBlock& block)
{
    auto& model = context.model;
    auto& curve = velocityMap.velocityCurve;
    // While a drag runs, the map holds the newest values, and copying the model over them would
    // disturb it. The points and hits below are refreshed either way.
    if (!velocityMap.isGestureRunning()) {
        // The direct channel's curve chooses the samples; a room's own bends only its level.
        curve.linkShape = curve.linkPower = model.selectedLayer() == 0 || block.curveLink;
        curve.shapeExponent = curve.power = clampCurve(block[0].velocityCurve);
        // With layer 0 selected this reads the same curve as the line above, so both exponents
        // agree.
        curve.levelExponent = clampCurve(block[model.selectedLayer()].velocityCurve);
        curve.setClip(block.dynamics.low, block.dynamics.high);
        curve.setWindow(block.dynamics.inputLow, block.dynamics.inputHigh);
    }

    curve.points.clear();
    for (const auto& [layer, level] : context.backend().layerLevels(model.currentLane(), model.selectedSlot()))
        curve.points.push_back({layer, level});
    // The stable sort keeps layers of equal level in the backend's order.
    std::ranges::stable_sort(curve.points, {}, &VelocityCurve::Point::level);
    syncHitVelocities();
    velocityMap.repaint();
}

void ShapeBox::syncEnvelopePanel(const state::LayerBlock& block)
{
    auto& model = context.model;
    // Only the times wait for the drag to end; the outline below is renewed on each sync.
    if (const auto& envelope = block[model.selectedLayer()].envelope; !envelopePanel.isGestureRunning())
        envelopePanel.times.set(envelope.attackMs, envelope.holdMs, envelope.releaseMs);

    auto preview = context.backend().envelopePreview(model.currentLane(), model.selectedSlot());
    envelopePanel.times.setOutline(std::move(preview.levels), preview.seconds);
    envelopePanel.syncFields();
}

void ShapeBox::showSelectedTab()
{
    // The second line reads the flag that the first has set, so exactly one panel shows. Hiding
    // the map also makes the next `HitPulse::poll` stop watching.
    velocityMap.setVisible(tabs.selectedIndex() == velocityTab);
    envelopePanel.setVisible(!velocityMap.isVisible());
}

void ShapeBox::paint(juce::Graphics& g)
{
    fillAndStrokeThemed(g, getLocalBounds().toFloat(), Theme::cornerRadius, ThemeColour::backgroundAlt, ThemeColour::divider);
}

void ShapeBox::resized()
{
    auto area = getLocalBounds();
    area.removeFromTop(3);
    // The row is moved down by 6, and the 6 removed next make up for it: the tabs span 9 to 37,
    // and the panels begin at 37.
    const auto tabRow = area.removeFromTop(28).translated(0, 6);
    area.removeFromTop(6);
    // The tabs keep their own width where it fits: for tabs of 150, a box of 200 gives 150 and a
    // box of 100 gives 88.
    tabs.setBounds(tabRow.withSizeKeepingCentre(std::clamp(getWidth() - 12, 0, tabs.contentWidth()), tabRow.getHeight()));
    // Both panels get the same bounds, so switching tabs needs no new layout.
    envelopePanel.setBounds(area);
    velocityMap.setBounds(area);
}

} // namespace bt6::ui::edit
