/*
 * Stacks the card, the trims and the layer stack in one scrolled component and sets the shape box
 * below or beside it. Model changes, panel height changes and the compact switch all end in
 * `resized`, which measures the panels before it divides the room. `tick` drives the animations
 * and watches for a note map that was changed elsewhere.
 */
#include "ui/edit/rail/Rail.h"

#include "params/Catalogue.h"
#include "params/host/ParameterTree.h"

namespace bt6::ui::edit {
namespace {

using Hook = juce::NullCheckedInvocation;

constexpr const char* speedRevealedKey = "ui.edit.speedRevealed";
constexpr int ticksPerNoteMapCheck = 8;
constexpr int panelGap = 4;
constexpr int compactColumnWidth = 272, compactBoxX = 294;

/// The box takes what the panels above it leave, within limits; beyond those the panels scroll.
int boxHeightFor(int spareHeight) noexcept
{
    // Integer division rounds down to an even height: 201 gives 200. Too little or negative room
    // gives 130.
    return std::clamp(spareHeight / 2 * 2, 130, 248);
}

} // namespace

Rail::Rail(const ViewContext& viewContext, juce::AudioProcessorValueTreeState& tree, shell::ParamUndo& undo,
           UiSettings& settings)
    : TitledComponent("Rail"), card(tree, viewContext.model, &undo), stack(viewContext.model), shapes(viewContext),
      context(viewContext), parameters(tree), trims(viewContext.model)
{
    // The container lets clicks through, while its children still receive them.
    content.setInterceptsMouseClicks(false, true);
    for (auto* panel : std::initializer_list<Component*>{&card, &stack, &trims})
        content.addAndMakeVisible(panel);
    scroll.setScrollBarsShown(true, false);
    scroll.setScrollBarThickness(8);
    // The viewport must not delete `content`, which is a member of this class.
    scroll.setViewedComponent(&content, false);
    addAndMakeVisible(scroll);
    addAndMakeVisible(shapes);

    trims.onLayoutChanged = card.layoutChanged = [this] { resized(); };
    wireCard(settings);
}

// The callbacks capture references and test the hook pointers on each call, so a hook may be null
// or change later. The context, its model and the settings must outlive the card.
void Rail::wireCard(UiSettings& settings)
{
    const auto& hooks = context.hooks;
    auto& model = context.model;
    card.noteMap = [&hooks] { return hooks.noteMapStateOrDefault().map; };
    card.setNoteMap = [&hooks, &model](const midi::NoteMap& map) {
        // Starts from the whole current state, so that its other fields survive a change of the
        // map.
        auto state = hooks.noteMapStateOrDefault();
        state.map = map;
        if (hooks.noteMap != nullptr)
            hooks.noteMap->setNoteMapState(state);
        if (hooks.midiPage != nullptr)
            hooks.midiPage->noteMapChanged();
        model.notifyChanged();
    };
    card.hasRangesEditor = [&hooks] { return hooks.midiPage != nullptr; };
    card.hasSetChooser = [&model] { return model.backend().canChooseClassSlotQub(); };
    card.openTriggerRanges = [&hooks, &model] {
        if (hooks.midiPage != nullptr)
            hooks.midiPage->openTriggerRanges(model.currentLane());
    };
    card.lastArticulation = [&hooks, &model] {
        return hooks.audition != nullptr ? hooks.audition->lastArticulation(model.currentLane())
                                         : midiview::LastArticulationInfo();
    };
    card.logLine = [&hooks](const juce::String& line) {
        if (hooks.diagnostics != nullptr)
            hooks.diagnostics->log(line);
    };
    card.speedRevealed = [&settings] { return settings.getBoolValue(speedRevealedKey, false); };
    card.setSpeedRevealed = [&settings](bool revealed) { settings.setValue(speedRevealedKey, revealed); };
    card.restoreSpeedRevealed();
}

void Rail::setCompact(bool isCompact)
{
    if (std::exchange(compact, isCompact) != isCompact)
        resized();
}

void Rail::syncFromModel()
{
    // Recorded here so that `tick` syncs again only when the map differs from the one shown.
    shownNoteMap = context.hooks.noteMapStateOrDefault().map;
    card.setLane(context.model.currentLane());
    card.refresh();
    stack.refreshFromModel();
    trims.refreshFromModel();
    shapes.syncFromModel();
    // The refreshed panels may want other heights, so the layout comes last.
    resized();
}

void Rail::tick()
{
    const auto trackingId = params::laneParamId(context.model.currentLane(), "tracking");
    // The parameter is a percentage: 50 becomes 0.5, and a missing one counts as 100.
    shapes.tick(std::clamp(params::valueOr(parameters, trackingId, 100.0f) / 100.0f, 0.0f, 1.0f));
    card.flashTick(juce::Time::getMillisecondCounter());
    if (++tickCount % ticksPerNoteMapCheck == 0 && context.hooks.noteMapStateOrDefault().map != shownNoteMap)
        syncFromModel();
}

void Rail::finishGestures()
{
    shapes.endGestures();
}

void Rail::resized()
{
    auto area = getLocalBounds();
    int width = compact ? std::min(getWidth(), compactColumnWidth) : getWidth();
    // A first pass at full width finds the height that the panels need; the pass below repeats it
    // at the final width.
    const int contentHeight = layOutStack(width);

    if (compact) {
        shapes.setBounds(area.withLeft(std::min(getWidth(), compactBoxX)));
        area.setWidth(width);
    } else {
        // With a height of 700 and content of 500, the box gets 200 and nothing scrolls. With 600,
        // the box keeps its minimum of 130, and 470 are left for 500 of content.
        shapes.setBounds(area.removeFromBottom(boxHeightFor(area.getHeight() - contentHeight)));
    }
    // The scroll bar takes its width from the panels, so a column of 272 is laid out again at 264.
    if (area.getHeight() < contentHeight)
        width = std::max(0, width - scroll.getScrollBarThickness());
    content.setSize(width, layOutStack(width));
    scroll.setBounds(area);
    keepStackInView();
}

int Rail::layOutStack(int width)
{
    const int trimsHeight = trims.preferredHeight(), stackHeight = stack.preferredHeight();
    // The gaps must be set before `rows` is asked, since the other two panels are placed by the
    // rows it returns.
    card.setInsertHeights(trimsHeight + panelGap, stackHeight > 0 ? stackHeight + panelGap : 0);

    const auto rows = card.rows();
    card.setBounds(0, 0, width, rows.totalHeight);
    trims.setBounds(0, rows.originalSampleTop + 23, width, trimsHeight);
    stack.setBounds(0, rows.articulationEnd + panelGap, width, stackHeight);
    stack.setVisible(stackHeight > 0);
    return rows.totalHeight + panelGap;
}

void Rail::keepStackInView()
{
    // Scrolls only when the row count, lane, bounds or visible height has changed; otherwise each
    // layout would undo the user's own scrolling.
    const std::tuple place(stack.rowCount(), context.model.currentLane(), stack.getBounds(), scroll.getHeight());
    if (std::exchange(stackPlace, place) == place || stack.rowCount() == 0)
        return;
    // Brings the bottom into view but never pushes the top out. For a view of 300 at 0, a stack
    // from 400 to 500 scrolls to 200, and one from 400 to 800 scrolls to 400.
    const int y = std::min(std::max(scroll.getViewPositionY(), stack.getBottom() - scroll.getHeight()), stack.getY());
    scroll.setViewPosition(0, std::max(y, 0));
}

} // namespace bt6::ui::edit
