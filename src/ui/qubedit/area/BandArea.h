#pragma once

#include "ui/qubedit/area/BandLayout.h"
#include "ui/qubedit/axis/SessionHitsAxis.h"
#include "ui/qubedit/bands/BandColumn.h"
#include "ui/qubedit/bands/BoundaryEditor.h"
#include "ui/qubedit/bands/FlashTracker.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace bt6::ui::qubedit::logic {
class QubEditModel;
}

namespace bt6::ui::qubedit {

/// The set editor's band area: one column per dynamics band and one handle per boundary inside a content that is
/// zoomed sideways and scrolled both ways, with the session hits axis below it. It rebuilds its columns when the
/// model's structure moves and otherwise only lays out and fills them; chip drags and boundary drags end in model
/// edits. Message thread.
class BandArea : private juce::ScrollBar::Listener {
public:
    /// What the owner does for the area; each may be empty.
    struct Hooks {
        std::function<void()> afterEdit;    ///< an edit was made: the owner's post-edit refresh
        std::function<void()> refresh;      ///< the selection or the view changed: the owner's view refresh
        BandColumn::Callbacks columnExtras; ///< menus, deletions, preview and the sample editor: the owner's
        std::function<std::set<std::uint64_t>()> partnersOfSelection; ///< the chips to outline as partners
    };

    BandArea(logic::QubEditModel& model, SessionHitsAxis& axis);
    ~BandArea() override;

    /// The visible window; its parent is the owner's. The scroll bars are the owner's to place.
    juce::Component area;
    juce::Component content;
    juce::ScrollBar horizontal{false};
    juce::ScrollBar vertical{true};

    Hooks hooks;
    std::int32_t lane = 1;

    /// Makes the columns and handles again from the model.
    void rebuildStructure();
    /// Whether the columns still stand for the model's bands and boundaries.
    bool structureStillValid() const;

    /// Places the columns and handles for the boundaries in use (a drag's working copy while one runs).
    void layoutColumns();
    /// Fills the visible rows of every column within one pass's chip budget.
    void fillColumns();
    /// Sizes the content to the zoom and the tallest column, clamps both scrolls and follows with the axis.
    void layoutArea(juce::Rectangle<int> bounds);

    /// True when the factor changed. `anchorX` is within the visible width; negative means its middle.
    bool setZoom(double factor, double anchorX);
    double zoom() const { return zoomFactor; }

    /// Chip drags: the pointer in screen coordinates.
    void dragChips(std::uint64_t uid, juce::Point<int> screen);
    void dropChips(std::uint64_t uid, bool committed);

    /// Repaints the chips of the touched samples and sets the flash levels of the visible ones.
    void flashChips(std::uint32_t nowMs, bool& chipsFlashing);

    FlashTracker& sampleFlash() { return flashTracker; }

    /// Seams for tests: the columns and boundaries that they drive, and how often the structure was built.
    const std::vector<std::unique_ptr<BandColumn>>& bandColumns() const { return columns; }
    const std::vector<std::unique_ptr<BoundaryEditor>>& boundaryEditors() const { return editors; }
    juce::Component& dragGhost();
    std::uint64_t structureRebuilds() const { return rebuilds; }

    std::function<std::uint32_t()> clockMs;

private:
    struct Stamp {
        std::uint64_t layoutGeneration = ~std::uint64_t{0};
        std::size_t columns = 0;
        std::size_t editors = 0;
    };
    class Ghost;

    void scrollBarMoved(juce::ScrollBar*, double) override;
    BandColumn::Callbacks columnCallbacks();
    void wireEditor(BoundaryEditor& editor);
    int bandUnder(int screenX) const;
    const std::vector<std::int32_t>& boundariesInUse() const;

    logic::QubEditModel& model;
    SessionHitsAxis& axis;
    FlashTracker flashTracker;
    std::vector<std::unique_ptr<BandColumn>> columns;
    std::vector<std::unique_ptr<BoundaryEditor>> editors;
    std::unique_ptr<Ghost> ghost;
    Stamp stamp;
    double zoomFactor = minZoom;
    int contentWidth = 1;
    std::uint64_t rebuilds = 0;
};

} // namespace bt6::ui::qubedit
