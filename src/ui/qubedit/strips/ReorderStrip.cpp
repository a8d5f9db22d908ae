/*
 * Turns mouse presses on a segment group into selections, reorders and menu requests, and draws
 * the drag over the base's painting. mouseDown records what was pressed, mouseDrag turns it into a
 * drag with a drop slot, and mouseUp acts on the result through callbacks. Three counts are in
 * play: segments include the first "ALL" and the last plus, entries leave both out and start at 0,
 * and slots are the gaps around the entries. Segment s is therefore entry s - 1. The strip changes
 * no order itself; the owner does so in onReorder and then sets the segments again.
 */
#include "ui/qubedit/strips/ReorderStrip.h"

#include "ui/widgets/theme/Paint.h"
#include "ui/widgets/theme/Theme.h"
#include "ui/widgets/theme/TypeSpec.h"

#include <algorithm>
#include <cmath>

namespace bt6::ui::qubedit {

namespace {

constexpr int dragStartPx = 4;
constexpr float segmentInset = 2.0f;
constexpr float dropBarWidth = 3.0f;
constexpr float ghostPadding = 22.0f;

} // namespace

// Finds the last entry that starts at or before x, then picks the gap on its nearer side. With
// three entries 40 px wide starting at 30, 70 and 110, x = 95 falls in entry 1, past its middle at
// 90, so the slot is 2. An x left of the entries gives 0, and one beyond them gives the slot after
// the last.
int dropSlotAt(const std::vector<juce::Rectangle<int>>& segments, float x)
{
    const int entries = static_cast<int>(segments.size()) - 2;
    if (entries < 1)
        return 0;
    int before = 0;
    for (int i = 2; i <= entries; ++i)
        if (static_cast<float>(segments[static_cast<std::size_t>(i)].getX()) <= x)
            before = i - 1;
    const auto& next = segments[static_cast<std::size_t>(before + 1)];
    return x >= static_cast<float>(next.getX()) + static_cast<float>(next.getWidth()) / 2.0f ? before + 1 : before;
}

ReorderStrip::ReorderStrip() : B6SegmentGroup({}, Style::Standard, "B6SegmentGroup") {}

bool ReorderStrip::isMovable(int segment) const
{
    return segment >= 1 && segment <= segmentCount() - 2;
}

bool ReorderStrip::canAct() const
{
    return isEnabled() && (getParentComponent() == nullptr || getParentComponent()->isEnabled());
}

std::vector<juce::Rectangle<int>> ReorderStrip::segmentList() const
{
    std::vector<juce::Rectangle<int>> segments;
    for (int i = 0; i < segmentCount(); ++i)
        segments.push_back(segmentBounds(i));
    return segments;
}

// Each call enables all segments and clears the flashes, so a caller must disable segments
// afterwards, not before.
void ReorderStrip::setSegments(const juce::StringArray& labels, int selection)
{
    segmentLabels = labels;
    segmentEnabled.assign(static_cast<std::size_t>(labels.size()), true);
    segmentFlash.assign(static_cast<std::size_t>(labels.size()), 0.0f);
    setItems(labels, selection);
}

void ReorderStrip::setSegmentEnabled(int segment, bool enabled)
{
    if (segment >= 0 && static_cast<std::size_t>(segment) < segmentEnabled.size())
        segmentEnabled[static_cast<std::size_t>(segment)] = enabled;
    B6SegmentGroup::setSegmentEnabled(segment, enabled);
}

bool ReorderStrip::isSegmentEnabled(int segment) const
{
    return segment >= 0 && static_cast<std::size_t>(segment) < segmentEnabled.size() &&
           segmentEnabled[static_cast<std::size_t>(segment)];
}

// The comparison spares a repaint when a caller sends unchanged levels repeatedly.
void ReorderStrip::setFlashLevels(std::vector<float> levels)
{
    if (levels == segmentFlash)
        return;
    segmentFlash = std::move(levels);
    repaint();
}

void ReorderStrip::resetDragState()
{
    pressedSegment = -1;
    dragging = false;
    pressMayDrag = false;
    dropSlot = -1;
}

void ReorderStrip::mouseDown(const juce::MouseEvent& event)
{
    if (!canAct())
        return;
    if (onPress)
        onPress();
    // Looked up only after onPress, because that callback may change the segments.
    const int segment = segmentAt(event.getPosition());
    if (event.mods.isRightButtonDown()) {
        // Clearing the press keeps the drag and release that follow a right click from moving or
        // selecting anything.
        pressedSegment = -1;
        dragging = false;
        pressMayDrag = false;
        if (onMenu)
            onMenu(segment, localPointToGlobal(event.getPosition()));
        return;
    }
    pressedSegment = segment;
    dragging = false;
    dropSlot = -1;
    // An entry waits for the release, since its press may still become a drag. "ALL" and the plus
    // cannot move, so they are selected at once.
    pressMayDrag = isMovable(segment) && isSegmentEnabled(segment);
    if (!pressMayDrag && segment >= 0 && isSegmentEnabled(segment))
        setSelectedIndex(segment, true);
}

void ReorderStrip::mouseDrag(const juce::MouseEvent& event)
{
    // A single entry has nowhere to go, so at least two are needed.
    if (!canAct() || !pressMayDrag || segmentCount() - 2 < 2)
        return;
    // The threshold applies only until the drag starts; moving back to the starting point does not
    // turn it into a click again.
    if (!dragging && std::abs(event.getDistanceFromDragStartX()) < dragStartPx)
        return;
    dragging = true;
    dragX = event.position.x;
    dropSlot = dropSlotAt(segmentList(), dragX);
    repaint();
}

void ReorderStrip::mouseUp(const juce::MouseEvent&)
{
    // Copied before the reset, which has to come first: the callbacks below may set the segments
    // again, and a strip disabled during a drag must not keep its state.
    const int pressed = pressedSegment, slot = dropSlot;
    const bool wasDragging = dragging, mayDrag = pressMayDrag;
    resetDragState();
    if (!canAct())
        return;
    if (wasDragging) {
        repaint();
        // Slots pressed - 1 and pressed are the gaps on either side of the dragged entry, so
        // dropping there moves nothing.
        if (slot >= 0 && slot != pressed && slot != pressed - 1 && onReorder) {
            const int from = pressed - 1;
            // Taking the entry out shifts the later slots down by one. Entry 0 dropped in slot 3
            // ends at position 2, while entry 2 dropped in slot 0 ends at 0.
            onReorder(from, from < slot ? slot - 1 : slot);
        }
        return;
    }
    if (mayDrag && pressed >= 0)
        setSelectedIndex(pressed, true);
}

void ReorderStrip::mouseDoubleClick(const juce::MouseEvent& event)
{
    if (!canAct() || event.mods.isRightButtonDown() || !onDoubleClick)
        return;
    onDoubleClick(segmentAt(event.getPosition()));
}

void ReorderStrip::paint(juce::Graphics& g)
{
    B6SegmentGroup::paint(g);
    for (std::size_t i = 0; i < segmentFlash.size() && static_cast<int>(i) < segmentCount(); ++i)
        if (segmentFlash[i] > 0.0f) {
            const auto lit = segmentBounds(static_cast<int>(i)).toFloat().reduced(segmentInset);
            g.setColour(juce::Colours::white.withAlpha(0.5f * segmentFlash[i]));
            g.fillRoundedRectangle(lit, std::min(lit.getHeight() / 2.0f, Theme::cornerRadius));
        }
    // Checked again because paintDrag uses the pressed segment as an index into the labels.
    if (dragging && isMovable(pressedSegment))
        paintDrag(g);
}

void ReorderStrip::paintDrag(juce::Graphics& g)
{
    const auto accent = themeColour(ThemeColour::accent);
    const auto dragged = segmentBounds(pressedSegment).toFloat().reduced(segmentInset);
    g.setColour(accent.withAlpha(static_cast<juce::uint8>(46)));
    g.fillRoundedRectangle(dragged, std::min(dragged.getHeight() / 2.0f, Theme::cornerRadius));

    if (dropSlot >= 0) {
        const bool movesNothing = dropSlot == pressedSegment || dropSlot == pressedSegment - 1;
        const int entries = segmentCount() - 2;
        // Slot s is the left edge of segment s + 1. The slot after the last entry has no such
        // entry, so it uses the last one's right edge.
        const float edge = dropSlot < entries ? static_cast<float>(segmentBounds(dropSlot + 1).getX())
                                              : static_cast<float>(segmentBounds(entries).getRight() - 1);
        g.setColour(accent.withAlpha(static_cast<juce::uint8>(movesNothing ? 89 : 255)));
        g.fillRect(edge - dropBarWidth / 2.0f, 0.0f, dropBarWidth, static_cast<float>(getHeight()));
    }

    const auto label = segmentLabels[pressedSegment];
    const auto font = makeFont(type::button);
    const float width = textWidth(label, font) + ghostPadding;
    // The label follows the pointer but stays inside the strip. The inner max keeps the upper
    // bound from falling below 0 when the label is wider than the strip, which std::clamp does not
    // allow.
    const float x = std::clamp(dragX - width / 2.0f, 0.0f, std::max(static_cast<float>(getWidth()) - width, 0.0f));
    const juce::Rectangle<float> ghost{x, (static_cast<float>(getHeight()) - dragged.getHeight()) / 2.0f, width,
                                       dragged.getHeight()};
    fillAndStroke(g, ghost, cornerRadiusFor(ghost),
                  themeColour(ThemeColour::backgroundAlt).withAlpha(static_cast<juce::uint8>(235)), accent);
    g.setColour(themeColour(ThemeColour::textStrong));
    g.setFont(font);
    g.drawText(label, ghost, juce::Justification::centred, false);
}

std::unique_ptr<juce::AccessibilityHandler> ReorderStrip::createAccessibilityHandler()
{
    // Assistive technology gives no pointer position, so both actions ask for the menu of segment
    // 0 at the strip's centre.
    const auto menuAtCentre = [this] {
        if (onMenu)
            onMenu(0, localPointToGlobal(getLocalBounds().getCentre()));
    };
    return std::make_unique<juce::AccessibilityHandler>(
        *this, juce::AccessibilityRole::group,
        juce::AccessibilityActions()
            .addAction(juce::AccessibilityActionType::press, menuAtCentre)
            .addAction(juce::AccessibilityActionType::showMenu, menuAtCentre));
}

} // namespace bt6::ui::qubedit
