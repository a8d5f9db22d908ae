/*
 * Shows one EQ and turns mouse, wheel and key input into edits of its EqStage. Mouse-down on a
 * node selects the band and opens a gesture, dragging sets the band from its starting values, and
 * finishDrag() commits. Edits come back through the stage's listener, which drops the cached
 * curves and asks for a repaint; the next paint builds them again. The tick refreshes the stage,
 * so changes made outside this view take the same path.
 */
#include "ui/mix/eq/EqView.h"

#include "ui/widgets/services/EditorRoot.h"

namespace bt6::ui::mix {

EqView::EqView(StripHost& stripHost, int laneIndex, bool preStage)
    : ScopeView(stripHost, laneIndex, preStage ? "pre EQ view" : "EQ view", {}), stage(host, lane, preStage)
{
    setTooltip("Drag a node: frequency + gain (cut / notch: frequency + Q) - wheel: Q - double-click empty space: add a "
               "band - double-click a node: reset it - Delete: remove the selected band - right-click: band type");
    setWantsKeyboardFocus(true);
    stage.addBandListener([this] {
        curves.reset();
        repaint();
    });
}

EqView::~EqView()
{
    // A gesture would otherwise stay uncommitted if the view goes during a drag.
    finishDrag();
}

SpectrumScope& EqView::analysedSpectrum()
{
    auto& scopes = host.laneScopes(lane);
    auto& scope = stage.pre ? scopes.preSpectrum : scopes.postSpectrum;
    scope.analyse(host.pollCount());
    return scope;
}

void EqView::vizTick(double)
{
    stage.refresh();
    repaintIfMoved(isLive() ? analysedSpectrum().revision() : 0);
}

void EqView::paint(juce::Graphics& g)
{
    fillViewPanel(g, getLocalBounds());
    paintGraph(g);
    strokeViewPanel(g, getLocalBounds());
}

void EqView::paintGraph(juce::Graphics& g)
{
    const juce::Graphics::ScopedSaveState saved(g);
    g.reduceClipRegion(getLocalBounds().reduced(1));

    const auto graph = geometry();
    paintEqGrid(g, graph);
    if (isLive())
        paintEqSpectrum(g, graph, analysedSpectrum());
    if (!curves)
        curves.emplace(graph);
    curves->paint(g, lane);

    // During a drag the dragged band keeps its highlight, even when the pointer leaves its node.
    const auto pointed = drag ? drag->band : hoverBand;
    for (int band = 0; band < eqBandCount; ++band)
        if (stage.band(band).on)
            paintEqNode(g, graph, band, pointed == band);
    if (pointed && stage.band(*pointed).on)
        paintEqReadout(g, graph, *pointed);
}

void EqView::setHoverBand(std::optional<int> band)
{
    if (std::exchange(hoverBand, band) != band)
        repaint();
}

void EqView::mouseMove(const juce::MouseEvent& event)
{
    setHoverBand(geometry().bandAt(event.position));
    setMouseCursor(hoverBand ? juce::MouseCursor::DraggingHandCursor : juce::MouseCursor::NormalCursor);
}

void EqView::mouseDown(const juce::MouseEvent& event)
{
    const auto band = geometry().bandAt(event.position);
    // A right-click on empty space leaves the selection as it is; a left-click there clears it.
    if (band || !event.mods.isPopupMenu())
        stage.selectBand(band);
    if (!band)
        return;
    if (event.mods.isPopupMenu())
        return showBandMenu(*band);

    // The starting values are kept so that each move applies the whole offset to them. Once a
    // value has hit its limit, dragging back therefore keeps node and pointer in step.
    drag = {*band, event.position, stage.band(*band)};
    stage.beginBandGesture(*band);
    repaint();
}

void EqView::mouseDrag(const juce::MouseEvent& event)
{
    if (drag)
        stage.setBand(drag->band, geometry().dragged(drag->start, event.position - drag->from));
}

void EqView::finishDrag()
{
    // Emptying `drag` first means that a second call, as from mouse-up and then a double-click,
    // commits nothing.
    if (std::exchange(drag, std::nullopt)) {
        stage.commitDrag();
        repaint();
    }
}

void EqView::mouseDoubleClick(const juce::MouseEvent& event)
{
    finishDrag();
    const auto graph = geometry();
    if (const auto band = graph.bandAt(event.position))
        stage.resetBand(*band);
    else
        stage.addBell(graph.freqAt(event.position.x), graph.dbAt(event.position.y));
}

void EqView::mouseWheelMove(const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    constexpr float octavesPerTurn = 5.0f;

    // Away from the nodes and the curve, the wheel acts on the selected band if that is on.
    auto band = geometry().bandAt(event.position);
    if (!band)
        band = stage.editableBand();
    // A step of its own would cut the drag's in two.
    if (!band || drag || wheel.deltaY == 0.0f)
        return;
    // A deltaY of 0.2 makes one octave and so doubles Q.
    stage.scaleQ(*band, octavesPerTurn * wheel.deltaY);
    setHoverBand(band);
}

bool EqView::keyPressed(const juce::KeyPress& key)
{
    const auto band = stage.editableBand();
    if (!band || (key != juce::KeyPress::deleteKey && key != juce::KeyPress::backspaceKey))
        return false;
    // Commits a drag in progress, since removeBand() opens a gesture of its own.
    finishDrag();
    stage.removeBand(*band);
    return true;
}

void EqView::showBandMenu(int band)
{
    juce::PopupMenu menu;
    // `this` can be captured plainly, as addEqTypeItems() checks that the owner, which is this
    // view, still exists before it calls back.
    addEqTypeItems(menu, *this, stage.band(band).type, [this, band](auto type) { stage.setBandType(band, type); });
    menu.addSeparator();
    menu.addItem("Remove band", [view = SafePointer(this), band] {
        if (view != nullptr)
            view->stage.removeBand(band);
    });
    menu.showMenuAsync(edit::menuOptionsFor(*this));
}

} // namespace bt6::ui::mix
