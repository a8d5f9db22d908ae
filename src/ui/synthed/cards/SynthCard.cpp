/*
 * Places and paints one card of the synth editor from the rectangles that logic::cardRegions gives
 * for its index and current size. The setters keep a raw pointer, add it as a visible child
 * through adopt and lay the card out again, so they may be called in any order. resized and paint
 * both work from the same regions and the same secondRowWidths, which keeps the captions above
 * their components. Captions are painted by the card itself and are not child components.
 */
#include "ui/synthed/cards/SynthCard.h"

#include "core/Utf8.h"
#include "ui/synthed/logic/EditorGrid.h"
#include "ui/widgets/theme/Paint.h"

namespace bt6::ui::synthed {
namespace {

constexpr float inactiveOpacity = 0.85f;
constexpr int knobWidth = 76, knobHeight = 62;
constexpr int sideWidth = 84, sideHeight = 22;
constexpr int headerWidth = 27, headerHeight = 32;
constexpr TypeSpec titleType = type::section;

} // namespace

// cardIndex must lie in 0 to cardCount - 1, because it indexes the spec table without a check.
SynthCard::SynthCard(int cardIndex, int laneIndex)
    : index(cardIndex), lane(laneIndex),
      title(core::utf8(logic::synthCardSpecs()[static_cast<std::size_t>(cardIndex)].title)),
      badge(core::utf8(logic::synthCardSpecs()[static_cast<std::size_t>(cardIndex)].badge))
{
    setName(title + " card");
    setTitle(title + " card");
}

// Null is accepted, so a setter can also clear its slot. The opacity is set here because setActive
// only reaches components that are children when it runs.
void SynthCard::adopt(juce::Component* child)
{
    if (child == nullptr)
        return;
    addAndMakeVisible(child);
    child->setAlpha(active ? 1.0f : inactiveOpacity);
}

// The member is assigned inside the argument, before resized runs, so the layout already sees the
// new component.
void SynthCard::setView(juce::Component* c) { adopt(view = c); resized(); }
void SynthCard::setHeaderControl(juce::Component* c) { adopt(headerControl = c); resized(); }
void SynthCard::setSideControl(juce::Component* c) { adopt(sideControl = c); resized(); }
void SynthCard::setFooter(juce::Component* c) { adopt(footer = c); resized(); }

void SynthCard::setFirstRow(std::vector<juce::Component*> knobs)
{
    firstRow = std::move(knobs);
    for (auto* knob : firstRow)
        adopt(knob);
    resized();
}

void SynthCard::setFirstRowItems(std::vector<FirstRowItem> items)
{
    firstRowItems = std::move(items);
    for (const auto& item : firstRowItems)
        adopt(item.component);
    resized();
}

void SynthCard::setSecondRow(std::vector<SecondRowEntry> entries)
{
    // The cut comes before adopt, so a dropped entry never becomes a child. secondRowSlot has no
    // slot past the third.
    if (entries.size() > 3)
        entries.resize(3);
    secondRow = std::move(entries);
    for (const auto& entry : secondRow)
        adopt(entry.component);
    resized();
}

void SynthCard::addExtra(juce::Component* c)
{
    // No layout pass follows, since resized never positions an extra.
    extras.push_back(c);
    adopt(c);
}

void SynthCard::setPaintHook(std::function<void(juce::Graphics&)> hook)
{
    paintHook = std::move(hook);
    repaint();
}

void SynthCard::setOverlayHook(std::function<void(juce::Graphics&)> hook)
{
    overlayHook = std::move(hook);
    repaint();
}

void SynthCard::setActive(bool isActive)
{
    active = isActive;
    // Goes over the children and not the stored pointers, so extras are dimmed too. The title
    // takes its new colour only when paint next runs.
    for (auto* child : getChildren())
        child->setAlpha(active ? 1.0f : inactiveOpacity);
}

// Entries without a component are counted as well, so the widths keep the same indices as
// secondRow and an empty entry keeps its slot.
std::vector<int> SynthCard::secondRowWidths() const
{
    std::vector<int> widths;
    for (const auto& entry : secondRow)
        widths.push_back(entry.width);
    return widths;
}

void SynthCard::resized()
{
    const int w = getWidth(), h = getHeight();
    const auto regions = logic::cardRegions(index, w, h);
    // Integer division makes 19 / 2 equal 9, so the control sits at y = 3, with 8 pixels to its
    // right.
    if (headerControl != nullptr)
        headerControl->setBounds(w - headerWidth - 8, 16 - 19 / 2 - 4, headerWidth, headerHeight);
    if (view != nullptr)
        view->setBounds(regions.view);

    auto row = regions.firstRow;
    // Slots are cut from the right, last item first, so the items still read left to right in
    // vector order. Widths of 40 and 60 in a row of 264 take 68 and then 48, which leaves 148 for
    // the knobs. An item with a null component still uses up its slot.
    for (auto item = firstRowItems.rbegin(); item != firstRowItems.rend(); ++item) {
        const int slotWidth = std::min(row.getWidth(), item->width + 8);
        const auto slot = row.removeFromRight(slotWidth);
        if (item->component != nullptr)
            item->component->setBounds(slot.withSizeKeepingCentre(item->width, 30));
    }
    // A lone knob and the side control are centred as a pair of 84 pixel columns. In a row of 184
    // starting at x = 8, the knob lands at 16 and the side control at 100. The pointers in
    // firstRow must not be null here or in the branch below.
    if (sideControl != nullptr && firstRow.size() == 1) {
        const int x0 = row.getX() + (row.getWidth() - sideWidth - sideWidth) / 2;
        firstRow.front()->setBounds(x0, row.getY(), knobWidth, row.getHeight());
        sideControl->setBounds(x0 + sideWidth, row.getY() + (row.getHeight() - sideHeight) / 2 - 4, sideWidth, sideHeight);
    } else if (!firstRow.empty()) {
        // Each knob is centred in an equal share of what the items left: three knobs in 264 pixels
        // get 88 each and start 6 pixels in.
        const int e = row.getWidth() / static_cast<int>(firstRow.size());
        for (std::size_t i = 0; i < firstRow.size(); ++i)
            firstRow[i]->setBounds(row.getX() + e * static_cast<int>(i) + (e - knobWidth) / 2,
                                   row.getY() + (row.getHeight() - knobHeight) / 2, knobWidth, knobHeight);
    }

    const auto widths = secondRowWidths();
    for (std::size_t i = 0; i < secondRow.size(); ++i) {
        const auto& entry = secondRow[i];
        if (entry.component == nullptr)
            continue;
        const auto slot = logic::secondRowSlot(regions.secondRow, widths, static_cast<int>(i));
        if (entry.captioned) {
            // The 42 is a 14 pixel caption above a 28 pixel control. In a 54 pixel slot the
            // caption starts at 6 and the control at 20; paint repeats this sum for the caption,
            // so change both together.
            const int width = entry.width >= 1 ? entry.width : std::max(slot.getWidth() - 8, 60);
            entry.component->setBounds(slot.getCentreX() - width / 2, slot.getY() + (slot.getHeight() - 42) / 2 + 14,
                                       width, 28);
        } else {
            // The size is fixed here; entry.width only affects how wide the slot is.
            entry.component->setBounds(slot.withSizeKeepingCentre(60, 52));
        }
    }
    if (footer != nullptr)
        footer->setBounds(regions.footer);
}

void SynthCard::paint(juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    fillAndStrokeThemed(g, bounds, Theme::cardRadius, ThemeColour::backgroundAlt, ThemeColour::outline);

    const auto regions = logic::cardRegions(index, getWidth(), getHeight());
    auto titleArea = regions.title;
    // Keeps the title and the right-aligned badge 6 pixels clear of the header control.
    if (headerControl != nullptr)
        titleArea.removeFromRight(std::min(titleArea.getWidth(), headerWidth + 6));
    g.setColour(active ? Theme::instance().laneColour(lane) : themeColour(ThemeColour::textMuted));
    g.setFont(makeFont(titleType).withHeight(16.0f));
    g.drawText(title, titleArea, juce::Justification::centredLeft, true);
    if (badge.isNotEmpty())
        paintText(g, badge, type::caps, ThemeColour::textMuted, titleArea, juce::Justification::centredRight);

    const auto widths = secondRowWidths();
    for (std::size_t i = 0; i < secondRow.size(); ++i) {
        const auto& entry = secondRow[i];
        if (!entry.captioned || entry.caption.isEmpty())
            continue;
        const auto slot = logic::secondRowSlot(regions.secondRow, widths, static_cast<int>(i));
        paintText(g, entry.caption, type::caps, ThemeColour::textMuted,
                  {slot.getX(), slot.getY() + (slot.getHeight() - 42) / 2, slot.getWidth(), 14},
                  juce::Justification::centred);
    }
    // Runs last in paint, so the hook draws over the background and captions but beneath the
    // children.
    if (paintHook)
        paintHook(g);
}

void SynthCard::paintOverChildren(juce::Graphics& g)
{
    // Drawn after the children, so this hook can cover them.
    if (overlayHook)
        overlayHook(g);
}

} // namespace bt6::ui::synthed
