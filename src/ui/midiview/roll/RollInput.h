#pragma once

#include "ui/edit/HitKey.h"
#include "ui/midiview/logic/GridDivision.h"
#include "ui/midiview/roll/RollHost.h"
#include "ui/midiview/roll/RollState.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace bt6::ui::midiview {

/// One mouse gesture of the piano roll, from press to release.
struct RollDrag {
    enum class Kind { None, Move, Resize, Lasso, VelocityDrag, VelocityDraw, Draw, Erase, ScrollBar, Ruler, Pan };

    float lastPanX = 0.0f;
    Kind kind = Kind::None;
    juce::Point<float> press;
    bool moved = false;
    bool copy = false;
    edit::HitKey anchorKey;
    std::int64_t anchorPosition = 0;
    std::int64_t anchorLength = 0;
    int anchorRow = 0;
    std::int64_t timeDelta = 0;
    int rowDelta = 0;
    int anchorLane = 0;
    int anchorArticulation = -1;
    float anchorVelocity = 0.0f;
    bool articulationDrag = false;
    int articulationDelta = 0;
    int auditionedArticulation = -1;
    std::int64_t lengthDelta = 0;
    std::vector<std::pair<edit::HitKey, float>> velocityEdits;
    int velocityStart = 0;
    std::int64_t rulerStart = 0;
    std::int64_t rulerEnd = 0;
    int drawLane = 0;
    std::int64_t drawStart = 0;
    std::int64_t drawLength = 0;
    std::vector<edit::HitKey> eraseKeys;
    std::int64_t scrollStartAtPress = 0;
};

/// The piano roll under the mouse and the keys: the tools' gestures on the grid, the velocity lane, the ruler's loop,
/// the key column and the scrollbar; the context menus; and the quantize runs that a menu or the button starts. Every
/// edit goes through the roll's note editor as one undo step. Message thread.
class RollInput {
public:
    RollInput(RollHost& roll, RollState& state);

    void mouseMove(const juce::MouseEvent&);
    void mouseExit();
    void mouseDown(const juce::MouseEvent&);
    void mouseDrag(const juce::MouseEvent&);
    void mouseUp(const juce::MouseEvent&);
    void mouseDoubleClick(const juce::MouseEvent&);
    void mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails&);
    bool keyPressed(const juce::KeyPress&);

    /// Asks for the quantize options, then quantizes the selection, or every unmuted note shown.
    void openQuantizeOptions();
    /// Shows the cursor for what lies under the last hovered point.
    void refreshCursor() { updateCursor(hover); }

    /// The gesture under way, which the notes show as it goes.
    const RollDrag& gesture() const noexcept { return drag; }
    /// Whether the mouse is over the roll, and the last point it stood over.
    bool isHovering() const noexcept { return hovering; }
    juce::Point<float> hoverPoint() const noexcept { return hover; }

private:
    void pressScrollbar(float x);
    void pressKeyColumn(const juce::MouseEvent&);
    void pressGrid(const juce::MouseEvent&);
    void pressVelocity(juce::Point<float>);
    void dragVelocity(juce::Point<float>);
    void audition(int lane, float velocity, int articulation);
    void commitMove(const RollDrag&);
    void moveSelectionRows(int direction);
    bool canDragArticulation(int lane) const;
    void updateCursor(juce::Point<float>);

    void showContextMenu(const juce::MouseEvent&);
    void showRulerMenu();
    void showNoteMenu(int lane, int selector, juce::Rectangle<int> target);

    void quantizeSelection(logic::QuantizeDiv);
    void stopQuantize();

    RollHost& roll;
    RollState& state;
    RollDrag drag;
    juce::Point<float> hover;
    bool hovering = false;
    double lastAuditionMs = 0.0;
    int lastQuantizeDivision = 4;
};

} // namespace bt6::ui::midiview
