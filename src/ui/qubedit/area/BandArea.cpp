/*
 * Lays out and drives a scrollable, zoomable row of band columns, with a boundary editor over each
 * split between bands. rebuildStructure makes the child components and stamps what they were made
 * for; layoutColumns and fillColumns do nothing while that stamp disagrees with the model, so a
 * rebuild must come first after a structural change. Mouse gestures arrive through callbacks,
 * change the shared model, and then call the refresh hook for selection or the edit hook for
 * content. Boundary and chip drags keep their passing state in model.boundaryDrag, which the
 * layout reads back while the drag runs.
 */
#include "ui/qubedit/area/BandArea.h"

#include "core/Utf8.h"
#include "ui/qubedit/area/BandLayout.h"
#include "ui/qubedit/bands/BandPalette.h"
#include "ui/qubedit/logic/NameRules.h"
#include "ui/qubedit/logic/QubEditModel.h"
#include "ui/widgets/services/Accessibility.h"
#include "ui/widgets/theme/Paint.h"
#include "ui/widgets/theme/Theme.h"
#include "ui/widgets/theme/TypeSpec.h"

#include <algorithm>
#include <utility>

namespace bt6::ui::qubedit {

namespace {

constexpr int ghostHeightPx = 22;
// The ghost takes the first column's width less 6 pixels, held between these two limits: a column
// of 100 pixels gives 120, one of 180 gives 174 and one of 400 gives 220.
constexpr int ghostMinWidthPx = 120;
constexpr int ghostMaxWidthPx = 220;

} // namespace

/// The chip that follows the pointer while samples are dragged between bands.
class BandArea::Ghost : public juce::Component {
public:
    Ghost()
    {
        setNameAndTitle(*this, "Drag ghost");
        // The ghost is centred on the pointer, so it has to let the mouse through to what lies
        // beneath it.
        setInterceptsMouseClicks(false, false);
    }

    void show(const std::string& sampleName, std::size_t count, juce::Colour colour, int width)
    {
        name = sampleName;
        samples = count;
        fill = colour;
        setSize(width, ghostHeightPx);
        setVisible(true);
        repaint();
    }

    void paint(juce::Graphics& g) override
    {
        const auto bounds = getLocalBounds().toFloat();
        g.setColour(fill.withAlpha(0.85f));
        g.fillRoundedRectangle(bounds, cornerRadiusFor(bounds));
        g.setColour(juce::Colours::white);
        g.setFont(makeFont(type::chip));
        // The number counts the other samples dragged along, so three samples led by "Kick" read
        // "Kick +2" and a single one shows its bare name.
        const auto text = samples > 1 ? name + " +" + std::to_string(samples - 1) : name;
        g.drawText(core::utf8(text), getLocalBounds().reduced(8, 0), juce::Justification::centredLeft, true);
    }

    // Set by the first move of a drag and cleared by the drop, so name, count, colour and width
    // are fixed once per drag and later moves only shift the ghost.
    bool active = false;

private:
    std::string name;
    std::size_t samples = 1;
    juce::Colour fill;
};

BandArea::BandArea(logic::QubEditModel& editModel, SessionHitsAxis& hitsAxis)
    : model(editModel), axis(hitsAxis), ghost(std::make_unique<Ghost>())
{
    clockMs = [] { return juce::Time::getMillisecondCounter(); };
    setNameAndTitle(area, "Band area");
    // The viewport and the content take no clicks themselves but let their children have them.
    area.setInterceptsMouseClicks(false, true);
    area.addAndMakeVisible(content);
    content.setInterceptsMouseClicks(false, true);
    // Added without being made visible; it stays hidden until the first drag move shows it.
    content.addChildComponent(*ghost);
    for (auto* bar : {&vertical, &horizontal}) {
        bar->setRangeLimits(0.0, 0.0);
        bar->addListener(this);
    }
}

BandArea::~BandArea()
{
    horizontal.removeListener(this);
    vertical.removeListener(this);
}

juce::Component& BandArea::dragGhost()
{
    return *ghost;
}

// layoutArea moves the content and places the columns but does not fill them with chips, so the
// refresh hook has to follow.
void BandArea::scrollBarMoved(juce::ScrollBar*, double)
{
    layoutArea(area.getBounds());
    if (hooks.refresh)
        hooks.refresh();
}

// The counts matter as well as the generation, because the layout indexes model.bands by column
// and must not run past its end.
bool BandArea::structureStillValid() const
{
    return stamp.layoutGeneration == model.layoutGeneration && stamp.columns == model.bands.size() &&
           stamp.editors == model.boundaries.size();
}

// Starts from a copy of the owner's extras and replaces the callbacks that this class handles
// itself. Columns receive the result when they are built, so extras changed later reach them at
// the next rebuild, while the refresh and edit hooks are looked up at the time of each call.
BandColumn::Callbacks BandArea::columnCallbacks()
{
    auto callbacks = hooks.columnExtras;
    callbacks.onRenameBand = [this](std::int32_t band, const std::string& text) {
        model.renameBand(band, text);
        if (hooks.afterEdit)
            hooks.afterEdit();
    };
    callbacks.onChipClick = [this](std::uint64_t uid, juce::ModifierKeys keys) {
        model.select(uid, keys.isShiftDown(), keys.isCtrlDown());
        if (hooks.refresh)
            hooks.refresh();
    };
    callbacks.onChipMute = [this](std::uint64_t uid, bool muted) {
        model.setSampleMuted(uid, muted);
        if (hooks.afterEdit)
            hooks.afterEdit();
    };
    callbacks.onChipDragMove = [this](std::uint64_t uid, juce::Point<int> screen) { dragChips(uid, screen); };
    callbacks.onChipDragEnd = [this](std::uint64_t uid, bool committed) { dropChips(uid, committed); };
    callbacks.onEmptyClick = [this] {
        if (model.selection.empty())
            return;
        model.allSelected = false;
        model.selection.clear();
        model.selectionAnchor = 0;
        if (hooks.refresh)
            hooks.refresh();
    };
    return callbacks;
}

void BandArea::wireEditor(BoundaryEditor& editor)
{
    // contentWidth is read at each call, so the conversion follows the zoom without rewiring.
    editor.positionToVelocity = [this](float x) { return velocityAt(x, contentWidth); };
    editor.onBeginDrag = [this](std::int32_t index) {
        if (index < 0 || static_cast<std::size_t>(index) >= model.boundaries.size())
            return;
        // Drag moves write to this working copy alone; model.boundaries stays as it was until the
        // commit when the drag ends.
        model.boundaryDrag.boundary = index;
        model.boundaryDrag.working = model.boundaries;
    };
    editor.onDragTo = [this](std::int32_t index, std::int32_t velocity) {
        auto& drag = model.boundaryDrag;
        // Ignores moves for a boundary other than the one whose drag began. With no drag running
        // both indexes could be -1, and the cast then makes the index huge, so the size test still
        // refuses it.
        if (drag.boundary != index || static_cast<std::size_t>(index) >= drag.working.size())
            return;
        drag.working[static_cast<std::size_t>(index)] =
            clampBoundary(drag.working, static_cast<std::size_t>(index), velocity);
        layoutColumns();
        fillColumns();
    };
    editor.onEndDrag = [this](std::int32_t) {
        if (model.boundaryDrag.boundary < 0)
            return;
        model.commitBoundaryDrag();
        if (hooks.afterEdit)
            hooks.afterEdit();
    };
}

void BandArea::rebuildStructure()
{
    model.refreshIndex();
    columns.clear();
    editors.clear();
    // Stamped with zero counts before the early return, so an unloaded model with no bands or
    // boundaries counts as validly built.
    stamp = {model.layoutGeneration, 0, 0};
    ++rebuilds;
    if (!model.loaded)
        return;
    for (std::size_t band = 0; band < model.bands.size(); ++band) {
        auto& column = *columns.emplace_back(std::make_unique<BandColumn>());
        column.setLane(lane);
        column.setFlashTracker(&flashTracker);
        column.clockMs = clockMs;
        column.callbacks = columnCallbacks();
        content.addAndMakeVisible(column);
    }
    for (std::size_t boundary = 0; boundary < model.boundaries.size(); ++boundary) {
        auto& editor = *editors.emplace_back(std::make_unique<BoundaryEditor>(static_cast<std::int32_t>(boundary)));
        wireEditor(editor);
        content.addAndMakeVisible(editor);
    }
    stamp = {model.layoutGeneration, columns.size(), editors.size()};
}

// Gives the working copy during a boundary drag, so that columns, labels and axis all follow the
// pointer. If the number of boundaries has changed since the drag began, the copy no longer fits
// and the model's own list is used. The result refers into the model and must not be kept across
// an edit.
const std::vector<std::int32_t>& BandArea::boundariesInUse() const
{
    const auto& drag = model.boundaryDrag;
    return drag.boundary >= 0 && drag.working.size() == model.boundaries.size() ? drag.working : model.boundaries;
}

void BandArea::layoutColumns()
{
    if (!structureStillValid())
        return;
    const auto& bounds = boundariesInUse();
    const auto spans = columnSpans(bounds, contentWidth);
    for (std::size_t band = 0; band < columns.size() && band < spans.size(); ++band) {
        auto& column = *columns[band];
        const auto [left, right] = spans[band];
        column.setBounds(left, 0, std::max(1, right - left), content.getHeight());
        const auto& record = model.bands[band];
        column.setBandName(record.name);
        // Neighbouring bands share the boundary value passed to the label: boundaries 40 and 90
        // give 0 to 40, 40 to 90 and 90 to 127.
        const std::int32_t low = band == 0 ? 0 : bounds[band - 1];
        const std::int32_t high = band < bounds.size() ? bounds[band] : 127;
        column.setCountsSubtitle(logic::bandRangeLabel(low, high, model.visibleCountInBand(band)));
        column.dropHighlight = model.boundaryDrag.hoverBand == static_cast<std::int32_t>(band);
        column.setTitle(core::utf8(record.name));
        column.repaint();
    }
    for (std::size_t i = 0; i < editors.size() && i < bounds.size(); ++i) {
        auto& editor = *editors[i];
        const int x = boundaryX(bounds[i], contentWidth);
        editor.setBounds(x - boundaryHalfWidthPx, 0, 2 * boundaryHalfWidthPx, content.getHeight());
        editor.setTitle("Dynamics boundary " + juce::String(bounds[i]));
        // Each editor straddles the edge of two columns and must lie above both to be grabbed; the
        // ghost is raised after them for the same reason, to stay on top.
        editor.toFront(false);
    }
    std::vector<double> levels;
    // The axis takes boundaries as fractions of full velocity, so 127 becomes 1.0 and 64 about
    // 0.504.
    for (const auto velocity : bounds)
        levels.push_back(velocity / 127.0);
    axis.boundaries = std::move(levels);
    axis.repaint();
    if (ghost->isVisible())
        ghost->toFront(false);
}

void BandArea::fillColumns()
{
    if (!structureStillValid())
        return;
    int budget = chipsPerRefresh;
    // The visible window in content coordinates: scrolled to 300 in an area 500 high, the columns
    // are asked for 300 to 800.
    const int top = static_cast<int>(vertical.getCurrentRangeStart());
    const int height = area.getHeight();
    const std::set<std::uint64_t> partners =
        hooks.partnersOfSelection ? hooks.partnersOfSelection() : std::set<std::uint64_t>{};
    for (std::size_t band = 0; band < columns.size(); ++band)
        columns[band]->update(model, static_cast<std::int32_t>(band), top, top + height, height, budget, partners);
}

// Sizes the content from zoom and rows, then shifts it by the scroll positions; an area 800 wide
// at zoom 1.5 gets content 1200 wide. The bars are set without notification, since scrollBarMoved
// would call back into this method. Limits come before the current range because the scroll bar
// clips the range to them.
void BandArea::layoutArea(juce::Rectangle<int> bounds)
{
    area.setBounds(bounds);
    contentWidth = std::max(1, static_cast<int>(std::lround(bounds.getWidth() * zoomFactor)));
    horizontal.setRangeLimits(0.0, contentWidth, juce::dontSendNotification);
    horizontal.setCurrentRange(horizontal.getCurrentRangeStart(), bounds.getWidth(), juce::dontSendNotification);

    std::vector<int> rows;
    for (const auto& column : columns)
        rows.push_back(column->grid().rows);
    const int height = contentHeight(bounds.getHeight(), rows);
    vertical.setRangeLimits(0.0, height, juce::dontSendNotification);
    vertical.setCurrentRange(vertical.getCurrentRangeStart(), bounds.getHeight(), juce::dontSendNotification);

    const int left = static_cast<int>(horizontal.getCurrentRangeStart());
    content.setBounds(-left, -static_cast<int>(vertical.getCurrentRangeStart()), contentWidth, height);
    // The axis needs the same offset and width as the content, or its marks would drift away from
    // the columns.
    axis.offset = left;
    axis.scale = contentWidth;
    axis.repaint();
    layoutColumns();
}

// Returns false, with nothing laid out, when the quantised factor equals the present one. A
// negative anchor means the middle of the area.
bool BandArea::setZoom(double factor, double anchorX)
{
    const double next = quantiseZoom(factor);
    if (next == zoomFactor)
        return false;
    const double anchor = anchorX < 0.0 ? area.getWidth() / 2.0 : anchorX;
    // Must be worked out while zoomFactor and the scroll bar still hold the old values.
    const int scroll = scrollForZoom(zoomFactor, next, static_cast<int>(horizontal.getCurrentRangeStart()), anchor);
    zoomFactor = next;
    const int width = std::max(1, static_cast<int>(std::lround(area.getWidth() * zoomFactor)));
    // The new limits go in before the scroll: going from zoom 1 to 2 in an area 800 wide, the old
    // limits of 0 to 800 would force a scroll of 400 back to 0. layoutArea then reads the position
    // from the bar.
    horizontal.setRangeLimits(0.0, width, juce::dontSendNotification);
    horizontal.setCurrentRange(scroll, area.getWidth(), juce::dontSendNotification);
    layoutArea(area.getBounds());
    return true;
}

// Tests right edges from left to right, so a point left of the content falls in the first band and
// one beyond the end in the last. With right edges 300, 700 and 1000, x = 300 gives band 1.
// Without columns the result is -1, which dropChips treats as no target.
int BandArea::bandUnder(int screenX) const
{
    if (columns.empty())
        return -1;
    const int x = content.getLocalPoint(nullptr, juce::Point<int>(screenX, 0)).x;
    for (std::size_t band = 0; band < columns.size(); ++band)
        if (x < columns[band]->getRight())
            return static_cast<int>(band);
    return static_cast<int>(columns.size()) - 1;
}

void BandArea::dragChips(std::uint64_t uid, juce::Point<int> screen)
{
    const auto* sample = model.findSample(uid);
    if (sample == nullptr || !model.isLive(uid))
        return;
    if (!ghost->active) {
        ghost->active = true;
        // The whole selection travels only if the dragged chip belongs to it; dropChips applies
        // the same test, so the count shown matches what moves.
        const bool many = model.selection.contains(uid) && model.selection.size() > 1;
        const int firstWidth = columns.empty() ? 0 : columns.front()->getWidth();
        ghost->show(sample->name.empty() ? "Sample" : sample->name, many ? model.selection.size() : 1,
                    bandPalette(model.bandIndexOf(sample->bandId)),
                    std::clamp(firstWidth - 6, ghostMinWidthPx, ghostMaxWidthPx));
        ghost->toFront(false);
    }
    ghost->setCentrePosition(content.getLocalPoint(nullptr, screen));
    // Set before the layout, which derives each column's drop highlight from it.
    model.boundaryDrag.hoverBand = bandUnder(screen.x);
    layoutColumns();
    fillColumns();
}

void BandArea::dropChips(std::uint64_t uid, bool committed)
{
    ghost->active = false;
    ghost->setVisible(false);
    // Read before the reset; the reset comes before any layout so that the highlight disappears
    // whether or not the drop moves anything.
    const std::int32_t target = model.boundaryDrag.hoverBand;
    model.boundaryDrag.hoverBand = -1;
    const auto* sample = model.findSample(uid);
    // The dragged sample's own band decides: dropped back there, nothing moves, even if other
    // selected samples lie in different bands.
    if (committed && target >= 0 && sample != nullptr && model.isLive(uid) &&
        model.bandIndexOf(sample->bandId) != target) {
        std::vector<std::uint64_t> moved{uid};
        if (model.selection.contains(uid) && model.selection.size() > 1)
            moved.assign(model.selection.begin(), model.selection.end());
        model.moveSamplesToBand(moved, target);
        if (hooks.afterEdit)
            hooks.afterEdit();
        return;
    }
    layoutColumns();
    if (hooks.refresh)
        hooks.refresh();
}

void BandArea::flashChips(std::uint32_t nowMs, bool& chipsFlashing)
{
    // Taking the list out of the model leaves it empty, so a touched sample's chips are repainted
    // for one call rather than on every tick.
    for (const auto uid : std::exchange(model.touchedUids, {}))
        for (const auto& column : columns)
            for (auto* chip : column->shownChips())
                if (chip->sampleUid() == uid && chip->isVisible())
                    chip->repaint();
    // chipsFlashing carries over from the previous call, so after the last flash has expired one
    // more pass runs and sets the lit chips back to zero.
    if (!flashTracker.hasActive() && !chipsFlashing)
        return;
    bool anyLit = false;
    for (const auto& column : columns)
        for (auto* chip : column->shownChips()) {
            const float level = std::clamp(flashTracker.level(chip->sampleSourceIndex(), nowMs), 0.0f, 1.0f);
            if (chip->setFlashAmount(level))
                chip->repaint();
            anyLit = anyLit || level > 0.0f;
        }
    chipsFlashing = anyLit;
    // Expiry follows the loop, so the levels are read before old flashes are dropped.
    flashTracker.expire(nowMs);
}

} // namespace bt6::ui::qubedit
