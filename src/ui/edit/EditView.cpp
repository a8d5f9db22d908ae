/*
 * Builds the editor's parts around one model and keeps them in step with it. A model change
 * reaches syncFromModel(), which passes the new state to the parts; vizTick() moves on what
 * changes with time, such as the playhead and newly arrived hits. The `syncing` flag keeps changes
 * made during a sync from starting another, and `onlyHitsChanged` lets a sync during playback
 * leave out most of the rail. Reads of the backend in both paths happen under its read lock. Drops
 * from the library are matched to a lane or row here and handed to the hooks.
 */
#include "ui/edit/EditView.h"

#include "ui/edit/commands/JuceHistorySink.h"
#include "ui/edit/header/HeaderStrip.h"
#include "ui/edit/rail/Rail.h"
#include "ui/edit/timeline/DetectionControls.h"
#include "ui/edit/timeline/PlaybackTraces.h"
#include "ui/edit/timeline/WaveFeed.h"
#include "ui/edit/view/HitIntents.h"
#include "ui/edit/view/SimilarFlow.h"
#include "ui/widgets/displays/B6HoverName.h"

namespace bt6::ui::edit {
namespace {

using Hook = juce::NullCheckedInvocation;
using library::logic::QubDrag;

constexpr int shadowWidth = 6;
constexpr int railCardMargin = 6;

// True when the clip keeps clear of the card's edge by the corner radius, so that neither outline
// nor corners can show in it.
bool liesInside(juce::Rectangle<int> clip, juce::Rectangle<int> card)
{
    return card.reduced(static_cast<int>(Theme::cardRadius)).contains(clip);
}

// Skipped when the clip misses the shadow's 6 px surround or lies well inside the card, where the
// card's fill covers it.
void paintShadow(juce::Graphics& g, juce::Rectangle<int> card)
{
    if (!card.isEmpty() && g.clipRegionIntersects(card.expanded(shadowWidth)) && !liesInside(g.getClipBounds(), card))
        paintSoftShadow(g, card.toFloat(), Theme::cardRadius);
}

/// Most repaints are of a playhead in the middle of a card, and need none of its rounded outline.
void paintCard(juce::Graphics& g, juce::Rectangle<int> card, ThemeColour fill)
{
    paintShadow(g, card);
    // fillAll() fills just the clip, which is known to lie inside the card here.
    if (liesInside(g.getClipBounds(), card))
        g.fillAll(themeColour(fill));
    else if (!card.isEmpty() && g.clipRegionIntersects(card))
        fillAndStrokeThemed(g, card.toFloat(), Theme::cardRadius, fill, ThemeColour::outline);
}

} // namespace

// The order of the members matters. They are built from top to bottom, and the later ones hold
// references to earlier ones, such as `context`, `waves` and `navigator`. They are destroyed in
// reverse, so a user goes before what it uses.
struct EditView::Parts {
    Parts(EditView& view, juce::AudioProcessorValueTreeState& parameters, UiSettings& settings, const core::Clock& clock)
        : context{view.model, view.hooks, clock}, paramUndo(parameters, &view.undoHost), historySink(view.undoHost),
          header(context, parameters, paramUndo), waves(clock), rail(context, parameters, paramUndo, settings),
          similar(context, view)
    {}

    // Refers to the view's own model and hooks, which are declared before the parts and so outlive
    // them.
    const ViewContext context;
    shell::ParamUndo paramUndo;
    JuceHistorySink historySink;

    HeaderStrip header;
    WaveColumn waves;
    HitBar hitBar;
    Rail rail;
    widgets::B6HoverName hoverName;

    TimelineNavigator navigator{context, waves};
    WaveFeed feed{context, waves, navigator};
    DetectionControls detection{context, waves, hitBar};
    HitIntents intents{context, waves.lane, hitBar, navigator};
    PlaybackTraces traces{context, waves, navigator};
    SimilarFlow similar;

    /// What the rail last showed.
    std::optional<std::pair<EditTarget, state::EditPanelState>> railKey;
};

// The parts are built and wired before the listeners go in, so the first change announced finds
// them ready. The closing sync fills them from the model.
EditView::EditView(juce::AudioProcessorValueTreeState& parameters, shell::UndoHost& history, viz::B6VizService& viz,
                   shell::ViewState& viewState, const core::Clock& clock)
    : TitledComponent("TRIGGER view"), undoHost(history), ticker(viz),
      parts(std::make_unique<Parts>(*this, parameters, viewState, clock))
{
    setComponentID(getName());
    for (auto* part : std::initializer_list<Component*>{&parts->header, &parts->waves, &parts->hitBar, &parts->rail})
        addAndMakeVisible(part);
    parts->hoverName.installOn(*this);
    wireIntents();

    model.setHistorySink(&parts->historySink);
    // Puts an undo or redo between beginBatch() and endBatch(), so the model can treat its many
    // changes as one.
    undoHost.setUndoRedoHooks([this] { model.beginBatch(); }, [this] { model.endBatch(); });
    model.viewListener = [this] { syncFromModel(); };
    ticker.addClient(this);
    Theme::instance().addListener(this);
    syncFromModel();
}

// Cuts the links to things that outlive the view, and does so while the parts and the backend
// still exist; both are destroyed after this body.
EditView::~EditView()
{
    parts->rail.shapes.releaseBackend();
    // Dropped before the preview is ended below, so that this cannot start a sync of a view that
    // is going away.
    model.viewListener = model.rootListener = nullptr;
    model.endDetectionPreview();
    // The hooks capture this view, while the undo host lives on.
    undoHost.setUndoRedoHooks({}, {});
    Theme::instance().removeListener(this);
    ticker.removeClient(this);
    undoHost.history.clearUndoHistory();
}

void EditView::wireIntents()
{
    auto& lane = parts->waves.lane;
    parts->header.zoomOut.onClick = [&lane] { lane.zoomStep(-1); };
    parts->header.zoomIn.onClick = [&lane] { lane.zoomStep(+1); };
    parts->waves.overview.onLaneClicked = [this](int clicked) { model.selectLane(clicked); };
    parts->hitBar.onKeepSimilar = [this] { parts->similar.begin(true); };
    parts->hitBar.onRemoveSimilar = [this] { parts->similar.begin(false); };
    // Typed velocity text is committed before the selection moves on, while the hit it was typed
    // for is still selected.
    parts->intents.beforeStep = [this] { parts->header.velocity.commitText(); };
    lane.playback.onPlayheadFrame = [this] { followNewAudio(); };
}

// The parts let go of the old backend first, then the model is moved to the new one. The old one
// is held in a local and dies when this returns.
void EditView::attachBackend(std::unique_ptr<EditBackend> newBackend)
{
    parts->rail.shapes.releaseBackend();
    parts->feed.forgetBackend();

    // The model still has things to tell the old one.
    const auto oldBackend = std::exchange(backend, std::move(newBackend));
    if (backend != nullptr)
        backend->onAsyncData = [this] { parts->waves.repaint(); };
    // The model gets a plain pointer; ownership stays with the view.
    model.attachBackend(backend.get());
}

void EditView::setSeekHandler(std::function<void(std::int64_t)> handler)
{
    parts->navigator.setSeekHandler(std::move(handler));
}

void EditView::setSamplePane(std::unique_ptr<SidePane> newPane)
{
    // The former pane is destroyed here, and a JUCE component takes itself out of its parent when
    // that happens.
    pane = std::move(newPane);
    if (pane != nullptr) {
        pane->setLane(model.currentLane());
        addAndMakeVisible(*pane);
    }
    resized();
}

void EditView::setCompact(bool isCompact)
{
    if (std::exchange(compact, isCompact) != isCompact)
        resized();
}

// Brings every part up to date in one pass under one read lock. A call made during that pass
// returns at once.
void EditView::syncFromModel()
{
    if (syncing)
        return;
    const auto reading = model.backend().lockReads();
    {
        const juce::ScopedValueSetter busy(syncing, true);
        // The slot and any stale gestures are settled first, so the parts below read a final
        // state.
        model.syncSelectedSlot();
        parts->rail.shapes.endStaleGestures();

        parts->waves.setArrangement(parts->context.isKit(), compact);
        parts->feed.syncFromModel();
        parts->detection.syncFromModel();
        syncHitBar();
        syncRail();
        parts->header.syncFromModel(sampleReadoutTexts());
        refreshAudibleLanes();
        if (pane != nullptr)
            pane->setLane(model.currentLane());
    }
    // Called after `syncing` is back to false, so a change the owner makes here gets its own sync
    // and is not lost.
    if (hooks.owner != nullptr)
        hooks.owner->afterSync();
}

void EditView::syncHitBar()
{
    auto& hitBar = parts->hitBar;
    hitBar.setModelState(model.mode());
    hitBar.setResetCount(model.resettableEditCount());
    // The engine holds the switch as a float; any value but zero means on.
    hitBar.alignToTransient = model.engineValue(EngineField::AlignMode, model.currentLane()) != 0.0f;
}

// Refreshes just the hit velocities when the rail shows the same target and panel state, only hits
// have changed and the transport runs. In all other cases the whole rail is synced.
void EditView::syncRail()
{
    const std::pair key(EditTarget::of(parts->context), model.panelSnapshot());
    // The exchange comes first in the condition, so the new key is stored whichever branch is
    // taken. On the first call the old key is empty and never equal, which forces a full sync.
    if (std::exchange(parts->railKey, key) == key && onlyHitsChanged && model.transportActive())
        parts->rail.shapes.syncHitVelocities();
    else
        parts->rail.syncFromModel();
}

void EditView::refreshAudibleLanes()
{
    const auto audible = parts->header.stems.audibleLanes();
    parts->waves.overview.setAudibleLanes(audible);
    // The mask has one bit per lane. With 5 (binary 101), lane 2 gives 5 >> 2 & 1 = 1 and is
    // active, while lane 1 gives 0. Outside a kit the waveform is always active.
    parts->waves.lane.setWaveformActive(!parts->context.isKit() || (audible >> model.currentLane() & 1u) != 0);
}

void EditView::flushHitChanges()
{
    // Holds only for the flush, so it affects a sync that runs within that call.
    const juce::ScopedValueSetter quick(onlyHitsChanged, true);
    model.flushChanges();
}

void EditView::refreshLaneWidgets()
{
    // Goes past the key test in syncRail(), since a set changed behind the model's back may leave
    // the key the same.
    parts->rail.syncFromModel();
}

void EditView::setStatusText(const juce::String& text)
{
    parts->feed.setProcessingText(text);
}

void EditView::setRedetectEnabled(bool enabled)
{
    parts->header.redetect.setEnabled(enabled);
}

void EditView::setRedetectTooltip(const juce::String& text)
{
    parts->header.redetect.setTooltip(text);
}

void EditView::finishGestures()
{
    parts->rail.finishGestures();
}

void EditView::resetToStart(bool alsoResync)
{
    parts->navigator.resetToStart(alsoResync);
}

void EditView::stepSelectedHit(int direction)
{
    parts->intents.stepSelectedHit(direction);
}

bool EditView::laneHasQub()
{
    return !model.laneStatusTexts().noQub;
}

SetHeading EditView::sampleReadoutTexts()
{
    const auto texts = model.laneStatusTexts();
    std::vector<std::string> members;
    std::string editing;
    for (const auto& slot : model.backend().stackSlots(model.currentLane())) {
        members.push_back(slot.name);
        if (slot.slot == model.selectedSlot())
            editing = slot.name;
    }
    // A stack can have members even when the lane reports no QUB, so both must be missing for an
    // empty heading.
    if (texts.noQub && members.empty())
        return {};
    // The articulation is named just when there is a choice: one entry adds nothing, two or more
    // add " (name)".
    const auto detail = texts.articulationList.size() > 1 ? " (" + texts.articulationName + ")" : std::string();
    return composeSetHeading(texts.qubName, detail, members, false, editing);
}

DetailLane& EditView::detailLane() noexcept
{
    return parts->waves.lane;
}

bool EditView::isLaneSurface(const juce::Component& pressed) const noexcept
{
    return parts->waves.isLaneSurface(pressed);
}

// The order counts: audible lanes and pending hits are taken in first, then new audio is followed,
// and after that the navigator, feed and traces move on from it.
void EditView::vizTick(double clockSeconds)
{
    // followNewAudio() and syncFromModel() lock again while this is held, so lockReads() must
    // allow nesting on one thread.
    const auto reading = model.backend().lockReads();
    parts->header.stems.refresh(model.currentLane());
    refreshAudibleLanes();
    model.addPendingHits(parts->context.clock.nowMillis());
    parts->rail.tick();
    parts->similar.tick();
    parts->detection.tick();
    followNewAudio();
    parts->navigator.tick(clockSeconds);
    parts->feed.tick();
    parts->traces.tick(clockSeconds);
}

bool EditView::vizActive() const
{
    return widgets::isVisibleWithParents(*this);
}

/// Reading the new hits may make the model announce a change; that is taken up afterwards.
void EditView::followNewAudio()
{
    const auto reading = model.backend().lockReads();
    // Compared after the read to learn whether the model changed meanwhile, as the listener's own
    // calls are swallowed by `syncing`.
    const auto generation = model.changeGeneration();
    {
        const juce::ScopedValueSetter busy(syncing, true);
        parts->feed.followNewAudio();
        parts->feed.refreshPlayingRegion();
    }
    // Outside the scope above, or syncFromModel() would return at once.
    if (model.changeGeneration() != generation) {
        const juce::ScopedValueSetter quick(onlyHitsChanged, true);
        syncFromModel();
    }
}

// The rail's card is tested first, by the component under the point so that its children count
// too. A hit on the card but on no row gives row -1. Elsewhere the overview picks a lane by height
// alone, and a miss gives a default target.
DropTarget EditView::dropTargetAt(juce::Point<int> point)
{
    auto& card = parts->rail.card;
    if (const auto* under = getComponentAt(point); under == &card || card.isParentOf(under)) {
        const auto row = card.routeRowAt(card.getLocalPoint(this, point));
        return {row ? DropTarget::Kind::CardRow : DropTarget::Kind::Card, model.currentLane(), row.value_or(-1)};
    }

    auto& overview = parts->waves.overview;
    if (const auto local = overview.getLocalPoint(this, point); overview.isVisible() && overview.getLocalBounds().contains(local))
        if (const auto lane = overview.laneAt(static_cast<float>(local.y)))
            return {DropTarget::Kind::LaneRow, *lane};
    return {};
}

// Sets both places each time, so lighting one puts out the other and a default target clears both.
void EditView::showDropHighlight(const DropTarget& target)
{
    parts->rail.card.setDropHighlight(target.row, target.kind == DropTarget::Kind::Card);
    parts->waves.overview.setDropLane(target.kind == DropTarget::Kind::LaneRow ? target.lane : -1);
}

bool EditView::isInterestedInDragSource(const SourceDetails& source)
{
    return QubDrag::read(source.description).has_value();
}

void EditView::itemDragMove(const SourceDetails& source)
{
    const auto drag = QubDrag::read(source.description);
    const auto target = dropTargetAt(source.localPosition);
    // A target that cannot take the dragged set is not lit, which matches what itemDropped() will
    // accept.
    showDropHighlight(drag && target.articulationFor(*drag) ? target : DropTarget());
}

void EditView::itemDropped(const SourceDetails& source)
{
    // Done before any return below, so a refused drop leaves nothing lit.
    clearDropHighlight();
    auto drag = QubDrag::read(source.description);
    const auto target = dropTargetAt(source.localPosition);
    const auto articulation = drag ? target.articulationFor(*drag) : std::nullopt;
    if (!articulation)
        return;

    // The target may settle on another articulation than the one dragged; both calls below use the
    // settled one.
    drag->art = *articulation;
    if (hooks.drops == nullptr)
        return;
    if (target.kind == DropTarget::Kind::CardRow)
        hooks.drops->pickRowQub(target.lane, target.row, drag->path, drag->art);
    else
        hooks.drops->loadDragOnLane(target.lane, *drag);
}

void EditView::paint(juce::Graphics& g)
{
    paintCard(g, layout.paneCard, ThemeColour::backgroundAlt);
    paintCard(g, layout.waveColumn, ThemeColour::plot);
    // The card reaches 6 px beyond the rail's own bounds, so the rail must be placed with that
    // much room around it.
    paintCard(g, parts->rail.getBounds().expanded(railCardMargin), ThemeColour::backgroundAlt);
    if (layout.inlineHitBar) {
        g.setColour(themeColour(ThemeColour::outline));
        g.fillRect(layout.hitBar.getRight() + 8, layout.hitBar.getCentreY() - 9, 1, 18);
    } else {
        // Standing alone, the bar gets a shadow from here; inline it gets a thin dividing line to
        // its right.
        paintShadow(g, layout.hitBar);
    }
}

// In paint() the shadow would end up beneath the other children that the box floats over.
void EditView::paintOverChildren(juce::Graphics& g)
{
    if (const auto* box = parts->similar.shownBox())
        paintShadow(g, box->getBounds());
}

void EditView::resized()
{
    auto& hitBar = parts->hitBar;
    // The bar's width is rounded up before its 16 px margin: 200.3 + 80.4 becomes 281, then 297,
    // so its contents are not cut short.
    layout = PageLayout::of({.bounds = getLocalBounds(),
                             .compact = compact,
                             .hasPane = pane != nullptr,
                             .paneMapOpen = pane != nullptr && pane->isMapOpen(),
                             .hitBarWidth = static_cast<int>(std::ceil(hitBar.actionsWidth() + hitBar.retriggerWidth())) + 16,
                             .readoutsWidth = HeaderStrip::preferredWidth()});
    if (pane != nullptr) {
        // Modes and arrangements are set before the bounds here and below, so a part lays itself
        // out once in its final form.
        pane->setLayoutMode(layout.paneMode);
        pane->setBounds(layout.pane);
    }
    parts->header.setBounds(layout.header);
    parts->waves.setArrangement(parts->context.isKit(), compact);
    // One pixel in, to leave the outline that paint() draws around the card uncovered.
    parts->waves.setBounds(layout.waveColumn.reduced(1));
    hitBar.setInline(layout.inlineHitBar);
    hitBar.setBounds(layout.hitBar);
    // The waveform's left edge in the bar's own coordinates, so both must have their bounds by
    // now. With the waveform at 13 and the bar at 20 it is -7.
    hitBar.setAnchorX(static_cast<float>(parts->waves.getX() - hitBar.getX()));
    parts->rail.setCompact(compact);
    parts->rail.setBounds(layout.rail.reduced(16, 12));
    parts->similar.centreBox();
    repaint();
}

void EditView::visibilityChanged()
{
    if (!isVisible())
        parts->waves.lane.playback.setShowing(false);
}

void EditView::themeChanged()
{
    parts->header.velocity.applyTheme();
    repaint();
}

} // namespace bt6::ui::edit
